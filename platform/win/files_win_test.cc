/*
 * Runs WinFiles against real folders under the system temporary folder, one TempFolder per test.
 * The tests cover replacement leaving no temporary file, refused and declined writes, and timeouts
 * on a folder lock held by another thread or session. They also check the lock's access rule,
 * concurrent read-modify-write through the profile helpers, UTF-16 preservation, and Kind,
 * RemoveFile and ListFolder. HeldElsewhere holds a named mutex from its own thread, since mutex
 * ownership is per thread.
 */
#include "platform/win/files_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
// It would rename the profile function of the same name.
#undef WriteProfileString
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/profile_files.h"
#include "platform/test_folder_listing.h"
#include "platform/win/profile_encoding.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
 public:
  // The process id and counter keep tests and parallel runs apart. GetTempPathW ends in a
  // backslash, so plain concatenation gives a child path.
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ =
        WideToUtf8(base) + "zq_files_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter_++);
    CreateDirectoryW(WinWide(Utf8ToWide(path_)).c_str(), nullptr);
  }
  // Removes top-level files only, clearing read-only first since DeleteFileW refuses read-only
  // files. A test that makes a subfolder must empty and remove it itself, or RemoveDirectoryW
  // fails.
  ~TempFolder() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WinWide(Utf8ToWide(path_ + "\\*")).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring file = WinWide(Utf8ToWide(path_ + "\\")) + found.cFileName;
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file.c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(WinWide(Utf8ToWide(path_)).c_str());
  }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // The names in the folder, leftovers of a write included.
  size_t Count() const {
    size_t count = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WinWide(Utf8ToWide(path_ + "\\*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      const std::wstring_view name(found.cFileName);
      if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
  }

 private:
  // Not atomic: every TempFolder is made on a test's main thread.
  static inline int counter_ = 0;
  std::string path_;
};

TEST(WinFilesTest, UpdateReplacesTheFileAndLeavesNothingBehind) {
  TempFolder folder;
  WinFiles files;
  const std::string path = folder.File("config.ini");
  ASSERT_TRUE(files.UpdateFile(path, [](const auto&) { return std::string("one"); }).ok());
  ASSERT_TRUE(files.UpdateFile(path, [](const auto& old) { return *old + " two"; }).ok());
  EXPECT_EQ(files.ReadFile(path), "one two");
  // One name left proves the temporary file was moved, not copied and left behind.
  EXPECT_EQ(folder.Count(), 1u);
  // Not hidden nor marked temporary, as the new file was while written.
  const DWORD attributes = GetFileAttributesW(WinWide(Utf8ToWide(path)).c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
}

// Three refusals: a declined update, a read-only target, and a missing parent folder where the
// temporary file cannot be created.
TEST(WinFilesTest, ADeclinedOrRefusedWriteLeavesTheFileAsItWas) {
  TempFolder folder;
  WinFiles files;
  const std::string path = folder.File("BlackListPages");
  ASSERT_TRUE(files.UpdateFile(path, [](const auto&) { return std::string("kept"); }).ok());
  EXPECT_FALSE(files.UpdateFile(path, [](const auto&) { return std::nullopt; }).ok());
  SetFileAttributesW(WinWide(Utf8ToWide(path)).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(files.UpdateFile(path, [](const auto&) { return std::string("lost"); }).ok());
  EXPECT_EQ(files.ReadFile(path), "kept");
  // The lock is only a name, so it is taken; creating the temporary file in the missing folder
  // fails.
  EXPECT_FALSE(files.UpdateFile(folder.File("missing\\file"), [](const auto&) { return std::string("x"); }).ok());
}

// Two threads of one process contend like two processes, because the mutex is owned by the waiting
// thread.
TEST(WinFilesTest, AWriteFailsWhenAnotherHoldsTheFolderLock) {
  TempFolder folder;
  WinFiles patient;
  WinFiles hasty(std::chrono::milliseconds(50));
  const std::string path = folder.File("ChromeCfg");
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    // The callback runs under the lock. Setting `holding` inside it tells the main thread the lock
    // is held; it then waits for `release`.
    const Status held = patient.UpdateFile(path, [&](const auto&) {
      holding = true;
      while (!release) Sleep(1);
      return std::string("first");
    });
    EXPECT_TRUE(held.ok());
  });
  while (!holding) Sleep(1);
  // Times out after 50 ms while the holder is still inside its callback.
  EXPECT_FALSE(hasty.UpdateFile(path, [](const auto&) { return std::string("second"); }).ok());
  release = true;
  holder.join();
  // The timed-out write never happened.
  EXPECT_EQ(patient.ReadFile(path), "first");
}

// A named mutex held by another thread, as a writer of another process
// would hold it, until the object goes.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::wstring& name)
      : thread_([this, name] {
          // The mutex is new here, since the test's earlier writes closed theirs, so TRUE makes
          // this thread its owner.
          const HANDLE held = CreateMutexW(nullptr, TRUE, name.c_str());
          holding_ = true;
          while (!release_) Sleep(1);
          ReleaseMutex(held);
          CloseHandle(held);
        }) {
    while (!holding_) Sleep(1);
  }
  ~HeldElsewhere() {
    release_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> holding_{false};
  std::atomic<bool> release_{false};
  // Declared after the flags, which are therefore initialized before the thread starts reading
  // them.
  std::thread thread_;
};

// The lock is in the Global namespace, so a writer of another logon
// session (another user's host) holding it is waited for; one of the same
// name in this session's Local namespace is another object. Every user may
// wait on it and release it.
TEST(WinFilesTest, TheFolderLockIsSharedByEveryLogonSession) {
  TempFolder folder;
  WinFiles hasty(std::chrono::milliseconds(50));
  const std::string path = folder.File("pub_store.dat");
  const std::wstring name = FolderLockName(WinWide(Utf8ToWide(path)));
  ASSERT_EQ(name.rfind(L"Global\\zq_ext_chrome.folder.", 0), 0u) << WideToUtf8(name);
  EXPECT_EQ(FolderLockName(WinWide(Utf8ToWide(folder.File("other.ini")))), name) << "one lock per folder";
  {
    // Drops "Global\" and puts the rest under "Local\": same base name, different object, so the
    // write below is not blocked.
    const HeldElsewhere session_only(L"Local\\" + name.substr(name.find(L'\\') + 1));
    EXPECT_TRUE(hasty.UpdateFile(path, [](const auto&) { return std::string("written"); }).ok());
  }
  {
    // The exact Global name, held by another thread, makes the 50 ms writer fail.
    const HeldElsewhere other_session(name);
    EXPECT_FALSE(hasty.UpdateFile(path, [](const auto&) { return std::string("lost"); }).ok());
  }
  EXPECT_EQ(hasty.ReadFile(path), "written");

  // Made by a write, the lock lets everyone wait on it and release it.
  PACL rules = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Runs inside the callback, while the mutex exists. The creator owns it, and an owner may read
  // its access list whatever that list grants.
  ASSERT_TRUE(hasty
                  .UpdateFile(path,
                              [&](const auto&) {
                                const HANDLE lock = OpenMutexW(READ_CONTROL, FALSE, name.c_str());
                                if (lock != nullptr) {
                                  GetSecurityInfo(lock, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                                  &rules, nullptr, &descriptor);
                                  CloseHandle(lock);
                                }
                                return std::string("again");
                              })
                  .ok());
  // Expects exactly one allow entry, for Everyone (S-1-1-0), with just the two rights kLockAccess
  // asks for.
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->AceCount, 1u);
  ACCESS_ALLOWED_ACE* rule = nullptr;
  ASSERT_TRUE(GetAce(rules, 0, reinterpret_cast<void**>(&rule)));
  EXPECT_EQ(rule->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(rule->Mask, static_cast<DWORD>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPECT_TRUE(EqualSid(reinterpret_cast<PSID>(&rule->SidStart), everyone));
  FreeSid(everyone);
  // `rules` points into `descriptor`, so freeing the descriptor frees both.
  LocalFree(descriptor);
}

// 4 threads × 10 keys give 40 read-modify-write cycles on one file. Without the folder lock, two
// writers could read the same old content and one key would vanish.
TEST(WinFilesTest, ConcurrentProfileWritersLoseNoKey) {
  TempFolder folder;
  WinFiles files;
  WinProfileCodec codec;
  const std::string path = folder.File("config.ini");
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) {
    writers.emplace_back([&, i] {
      for (int j = 0; j < 10; ++j) {
        const std::string key = "k" + std::to_string(i) + "_" + std::to_string(j);
        EXPECT_TRUE(WriteProfileString(files, codec, path, "s", key, "v").ok());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(ReadProfileString(files, codec, path, "s", "k" + std::to_string(i) + "_" + std::to_string(j)), "v");
    }
  }
}

TEST(WinFilesTest, ProfileWritesKeepAUtf16FileUtf16) {
  TempFolder folder;
  WinFiles files;
  WinProfileCodec codec;
  const std::string path = folder.File("VelmorBhoFileterConfig.ini");
  // Seeds a little-endian UTF-16 file: byte-order mark, then one section header, 12 bytes in all.
  ASSERT_TRUE(files.UpdateFile(path, [](const auto&) { return std::string("\xFF\xFE[\0s\0]\0\r\0\n\0", 12); }).ok());
  ASSERT_TRUE(WriteProfileString(files, codec, path, "s", "k", "\xC3\xA9").ok());
  const std::optional<std::string> bytes = files.ReadFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 2), "\xFF\xFE");
  // The UTF-8 value must be stored in its two-byte UTF-16 form after "k=", not as UTF-8 bytes.
  EXPECT_NE(bytes->find(std::string("k\0=\0\xE9\0", 6)), std::string::npos);
  EXPECT_EQ(ReadProfileString(files, codec, path, "s", "k"), "\xC3\xA9");
}

TEST(WinFilesTest, KindAndRemoveFile) {
  TempFolder folder;
  WinFiles files;
  ASSERT_TRUE(files.UpdateFile(folder.File("file"), [](const std::optional<std::string>&) { return "text"; }).ok());
  CreateDirectoryW(WinWide(Utf8ToWide(folder.File("folder"))).c_str(), nullptr);
  EXPECT_EQ(files.Kind(folder.File("file")), EntryKind::kFile);
  EXPECT_EQ(files.Kind(folder.File("folder")), EntryKind::kFolder);
  EXPECT_EQ(files.Kind(folder.File("none")), EntryKind::kNone);
  EXPECT_TRUE(files.RemoveFile(folder.File("file")).ok());
  EXPECT_EQ(files.Kind(folder.File("file")), EntryKind::kNone);
  EXPECT_TRUE(files.RemoveFile(folder.File("file")).ok()) << "nothing there is no failure";
  // DeleteFileW does not remove folders; the test removes it below.
  EXPECT_FALSE(files.RemoveFile(folder.File("folder")).ok());
  RemoveDirectoryW(WinWide(Utf8ToWide(folder.File("folder"))).c_str());
}

// The expected sizes come from the written bytes: 5 for "12345", 0 for the empty file, and 32 for
// the inside file's text.
TEST(WinFilesTest, ListFolderGivesNamesKindsAndSizes) {
  TempFolder folder;
  WinFiles files;
  const auto write = [&](const std::string& name, const std::string& content) {
    return files.UpdateFile(folder.File(name), [content](const std::optional<std::string>&) { return content; });
  };
  ASSERT_TRUE(write("file.txt", "12345").ok());
  ASSERT_TRUE(write("\xC3\xA9t\xC3\xA9.dmp", "").ok());
  CreateDirectoryW(WinWide(Utf8ToWide(folder.File("folder"))).c_str(), nullptr);
  // The inner file lives in the subfolder, so it appears only in the subfolder's listings.
  ASSERT_TRUE(write("folder\\inside", "not listed with the outer folder").ok());
  ExpectListings(files, {
                            {"folder",
                             folder.File(""),
                             true,
                             {{"file.txt", EntryKind::kFile, 5},
                              {"folder", EntryKind::kFolder, 0},
                              {"\xC3\xA9t\xC3\xA9.dmp", EntryKind::kFile, 0}}},
                            {"without_end_slash", folder.File("folder"), true, {{"inside", EntryKind::kFile, 32}}},
                            {"forward_slash", folder.File("folder/"), true, {{"inside", EntryKind::kFile, 32}}},
                            {"nothing_there", folder.File("none"), true, {}},
                            {"below_nothing", folder.File("none\\deeper"), true, {}},
                            {"a_file", folder.File("file.txt"), false, {}},
                        });
  // Needed because TempFolder removes top-level files only.
  EXPECT_TRUE(files.RemoveFile(folder.File("folder\\inside")).ok());
  RemoveDirectoryW(WinWide(Utf8ToWide(folder.File("folder"))).c_str());
}

}  // namespace
}  // namespace zq
