/*
 * Each test gets its own folder from mkdtemp under $TMPDIR (or /tmp) and removes it with all its
 * content afterwards. The tests cover a secret being made, read back and kept private; files
 * refused for their mode or content; links, folders and paths through a file; and a file that
 * belongs to someone else.
 */
#include "aria2_agent/linux/secret_file_linux.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zq {
namespace {

class SecretFileTest : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX inside `pattern` itself, so on success `pattern` holds the folder
  // it made.
  SecretFileTest() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zq-secret-XXXXXX";
    root_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~SecretFileTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // chmod after writing sets the mode exactly, whatever the umask. The temporary ofstream is
  // closed at the end of its statement, so the text is on disk first.
  void Write(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
  }

  std::string root_;
};

// 48 characters are the 24 random bytes in hex. The folder made on the way must also have no group
// or other rights. A second call returns the same secret, and a second file gets a different one.
TEST_F(SecretFileTest, MadeOnceAndPrivate) {
  const std::string path = root_ + "/config/quorrel/aria2_agent.secret";
  std::string secret, detail;
  ASSERT_TRUE(ReadOrCreateSecret(path, &secret, &detail)) << detail;
  EXPECT_EQ(secret.size(), 48u);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((root_ + "/config/quorrel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);
  std::string again;
  ASSERT_TRUE(ReadOrCreateSecret(path, &again, &detail));
  EXPECT_EQ(again, secret);

  std::string other;
  ASSERT_TRUE(ReadOrCreateSecret(root_ + "/second.secret", &other, &detail));
  EXPECT_NE(other, secret);
}

// A secret without a trailing newline is accepted under 0400. In "two_lines" the inner newline is
// kept and fails the printable-character test. A refused file must leave `secret` as it was and
// set `detail`.
TEST_F(SecretFileTest, RefusedWhenOthersMayReadOrItIsNoSecret) {
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
    bool accepted;
  };
  const Case cases[] = {
      {"private", "abc123\n", 0600, true},
      {"owner_read_only", "abc123", 0400, true},
      {"group_readable", "abc123\n", 0640, false},
      {"world_readable", "abc123\n", 0644, false},
      {"group_writable", "abc123\n", 0620, false},
      {"others_execute", "abc123\n", 0601, false},
      {"empty", "", 0600, false},
      {"with_space", "abc 123\n", 0600, false},
      {"two_lines", "abc\nrpc-listen-all=true\n", 0600, false},
      {"too_long", std::string(300, 'a'), 0600, false},
  };
  for (const Case& c : cases) {
    const std::string path = root_ + "/" + c.name;
    Write(path, c.text, c.mode);
    std::string secret = "(untouched)", detail;
    EXPECT_EQ(ReadOrCreateSecret(path, &secret, &detail), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(secret, "(untouched)") << c.name;
      EXPECT_FALSE(detail.empty()) << c.name;
    }
  }
}

// The link fails at open because of O_NOFOLLOW. The folder opens but is not a regular file.
// "real/below" fails with ENOTDIR because "real" is a file.
TEST_F(SecretFileTest, RefusesLinksAndFolders) {
  Write(root_ + "/real", "abc123\n", 0600);
  ASSERT_EQ(symlink((root_ + "/real").c_str(), (root_ + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0700), 0);
  std::string secret, detail;
  EXPECT_FALSE(ReadOrCreateSecret(root_ + "/link", &secret, &detail));
  EXPECT_FALSE(ReadOrCreateSecret(root_ + "/folder", &secret, &detail));
  EXPECT_FALSE(ReadOrCreateSecret(root_ + "/real/below", &secret, &detail));
}

// Root owns every file it may read; the owner check matters for others.
TEST_F(SecretFileTest, RefusedWhenAnotherUserOwnsIt) {
  const std::string path = root_ + "/theirs";
  Write(path, "abc123\n", 0600);
  // Any uid other than the caller's will do. Without privilege, the chown to root fails and the
  // test is skipped.
  const uid_t other = geteuid() == 0 ? 65534 : 0;
  if (chown(path.c_str(), other, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "cannot give a file away";
  std::string secret, detail;
  EXPECT_FALSE(ReadOrCreateSecret(path, &secret, &detail));
  EXPECT_NE(detail.find("another user"), std::string::npos) << detail;
}

}  // namespace
}  // namespace zq
