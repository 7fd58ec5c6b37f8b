/*
 * Tests LinuxFolderMaker against a real temporary folder in each test. It covers MakeFolder's
 * status and message, the mode a new folder gets under different umasks and Readers, what
 * OthersCanChange says for various owners, groups, modes and links, and RemoveEmptyFolder. Most
 * checks run as tables in order, so a row may rely on what earlier rows made. Rows that need chown
 * run only as root.
 */
#include "platform/linux/folder_maker_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/test_folder.h"

namespace zq {
namespace {

TEST(LinuxFolderMakerTest, OkOnlyWhenAFolderIsThereAfterwards) {
  const TestFolder test_folder("zq-mkdir");
  const std::string& folder = test_folder.path();
  // A plain file for the file_in_the_way row to collide with.
  std::ofstream(folder + "/file") << "x";

  LinuxFolderMaker maker;
  // Rows run in order. made_before reuses the path that new has just made, so it checks that
  // EEXIST on an existing folder counts as success.
  struct {
    const char* name;
    std::string path;
    std::string error;  // empty: ok
  } const cases[] = {
      {"new", folder + "/new", ""},
      {"made_before", folder + "/new", ""},
      {"file_in_the_way", folder + "/file", "mkdir " + folder + "/file: File exists"},
      {"no_parent", folder + "/none/new", "mkdir " + folder + "/none/new: No such file or directory"},
      {"no_path", "", "mkdir: no folder named"},
  };
  for (const auto& c : cases) {
    // The one-argument overload comes from FolderMaker through the using declaration in the
    // header.
    const Status status = maker.MakeFolder(c.path);
    EXPECT_EQ(status.ok(), c.error.empty()) << c.name;
    EXPECT_EQ(status.message(), c.error) << c.name;
    // A folder must exist exactly when the call succeeded. For no_path, IsFolder is false because
    // the path is empty.
    EXPECT_EQ(maker.IsFolder(c.path), c.error.empty()) << c.name;
  }
}

// Readers::kEveryone gives 0755 whatever the umask, as the folder is made;
// a folder that was there is left as it is.
TEST(LinuxFolderMakerTest, NewFoldersAreWritableByTheirOwnerAlone) {
  const TestFolder test_folder("zq-mkdir");
  // Made ahead of the loop with 0700, so the before row checks that kEveryone leaves an existing
  // folder's mode alone.
  ASSERT_EQ(mkdir(test_folder.Path("before").c_str(), 0700), 0);
  struct {
    const char* name;
    mode_t umask;
    Readers readers;
    mode_t mode;
  } const cases[] = {
      {"new", 0, Readers::kDefault, 0755},
      {"tight_umask", 077, Readers::kDefault, 0700},
      {"everyone", 0, Readers::kEveryone, 0755},
      {"everyone_tight_umask", 077, Readers::kEveryone, 0755},
      {"before", 0, Readers::kEveryone, 0700},
  };
  LinuxFolderMaker maker;
  for (const auto& c : cases) {
    const std::string path = test_folder.Path(c.name);
    // umask is process-wide, so it is restored right after the call. With 077 and kDefault, 0755
    // minus 077 gives 0700. With kEveryone, fchmod brings the folder back to 0755.
    const mode_t saved = umask(c.umask);
    const Status status = maker.MakeFolder(path, c.readers);
    umask(saved);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message();
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0) << c.name;
    // Compares the permission bits together with the setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
    EXPECT_TRUE(maker.CanWriteIn(path)) << c.name;
    EXPECT_FALSE(maker.OthersCanChange(path)) << c.name;
  }
}

TEST(LinuxFolderMakerTest, WhatOtherUsersCanChange) {
  constexpr uid_t kOtherUser = 65534;
  constexpr gid_t kOtherGroup = 65534;
  const TestFolder test_folder("zq-owners");
  const auto path = [&](const std::string& name) { return test_folder.Path(name); };
  const bool root = geteuid() == 0;
  struct {
    const char* name;
    mode_t mode;
    uid_t owner;  // -1: this user
    gid_t group;  // -1: this user's group
    bool others_can_change;
  } const cases[] = {
      {"own_private", 0700, uid_t(-1), gid_t(-1), false},
      {"own_readable", 0755, uid_t(-1), gid_t(-1), false},
      {"own_group_writes", 0775, uid_t(-1), gid_t(-1), false},
      {"everybody_writes", 0777, uid_t(-1), gid_t(-1), true},
      {"sticky_but_everybody_writes", 01777, uid_t(-1), gid_t(-1), true},
      {"other_group_writes", 0775, uid_t(-1), kOtherGroup, true},
      {"other_group_reads", 0755, uid_t(-1), kOtherGroup, false},
      {"other_owner", 0700, kOtherUser, gid_t(-1), true},
      {"root_owner", 0755, 0, 0, false},
  };
  LinuxFolderMaker maker;
  for (const auto& c : cases) {
    // Changing the owner or group needs root, so these rows are skipped otherwise.
    if (!root && (c.owner != uid_t(-1) || c.group != gid_t(-1))) continue;  // chown needs root
    // Each row is tried on a folder and on a file, because OthersCanChange judges only lstat's
    // owner and mode, not the kind of entry.
    for (const std::string kind : {"folder", "file"}) {
      const std::string name = path(std::string(c.name) + "_" + kind);
      if (kind == "folder") {
        std::filesystem::create_directory(name);
      } else {
        std::ofstream(name) << "x";
      }
      // Set explicitly so the umask cannot change the row's mode. sticky_but_everybody_writes
      // shows that the sticky bit does not lower the answer.
      ASSERT_EQ(chmod(name.c_str(), c.mode), 0);
      // An owner or group of -1 leaves that ID unchanged, so those rows keep this user's IDs.
      ASSERT_EQ(lchown(name.c_str(), c.owner, c.group), 0) << name;
      EXPECT_EQ(maker.OthersCanChange(name), c.others_can_change) << c.name << " " << kind;
    }
  }
  // lstat fails on a missing path, which reads as false rather than as changeable.
  EXPECT_FALSE(maker.OthersCanChange(path("missing")));
  EXPECT_FALSE(maker.CanWriteIn(path("missing")));
  std::ofstream(path("file")) << "x";
  EXPECT_FALSE(maker.CanWriteIn(path("file"))) << "not a folder";

  // The remaining checks make a link owned by another user, which needs root.
  if (!root) GTEST_SKIP() << "files of another user or group need root";
  std::filesystem::create_directory_symlink(path("own_private_folder"), path("planted"));
  ASSERT_EQ(lchown(path("planted").c_str(), kOtherUser, kOtherGroup), 0);
  // The link belongs to another user, so it counts as changeable even though its target is
  // private.
  EXPECT_TRUE(maker.OthersCanChange(path("planted"))) << "a link of another user";
  std::filesystem::create_directory_symlink(path("everybody_writes_folder"), path("own_link"));
  // This user's link to a world-writable folder gives false, because only the link itself is
  // examined.
  EXPECT_FALSE(maker.OthersCanChange(path("own_link"))) << "a link is judged by itself";
}

TEST(LinuxFolderMakerTest, RemovesOnlyAnEmptyFolder) {
  const TestFolder test_folder("zq-rmdir");
  LinuxFolderMaker maker;
  const std::string outer = test_folder.Path("outer"), inner = outer + "/inner";
  ASSERT_TRUE(maker.MakeFolder(outer).ok());
  ASSERT_TRUE(maker.MakeFolder(inner).ok());
  // rmdir refuses a folder that holds anything and leaves it in place.
  EXPECT_FALSE(maker.RemoveEmptyFolder(outer).ok()) << "it holds a folder";
  EXPECT_TRUE(maker.IsFolder(outer));
  EXPECT_TRUE(maker.RemoveEmptyFolder(inner).ok());
  EXPECT_TRUE(maker.RemoveEmptyFolder(outer).ok());
  EXPECT_FALSE(maker.IsFolder(outer));
  // A second removal fails because rmdir finds no folder.
  EXPECT_FALSE(maker.RemoveEmptyFolder(outer).ok()) << "nothing there to remove";
}

}  // namespace
}  // namespace zq
