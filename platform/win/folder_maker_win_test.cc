/*
 * Tests how WinFolderMaker judges whether others can change an entry, at two levels:
 * DaclLetsOthersChange is given ACLs built in memory, and OthersCanChange is run on a real scratch
 * folder and file whose DACL SetDacl has replaced. Grant describes one ACE. Acl turns a list of
 * grants into an ACL through SetEntriesInAclW, naming either the world SID or the process user's
 * SID. Scratch makes the folder and file and removes them afterwards. Its destructor first gives
 * both entries back to this user, because a case may leave a DACL that would block the deletes. A
 * last test checks that RemoveEmptyFolder refuses a folder that still holds one.
 */
#include "platform/win/folder_maker_win.h"

#include <windows.h>
#include <aclapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/win_text.h"

namespace zq {
namespace {

// One ACE to set: whom, what, and how it is inherited.
struct Grant {
  // Acl resolves kEveryone to the world SID and kMe to the SID of the process token's user.
  enum Who { kEveryone, kMe };
  Who who;
  ACCESS_MODE mode;
  DWORD rights;
  // The default lets the ACE apply to the entry alone. Cases add kSubtree or INHERIT_ONLY to test
  // ACEs that are inherited or that only pass down.
  DWORD inheritance = NO_INHERITANCE;
};

// Keeps the TOKEN_USER in its own buffer, so the SID from get() points into that buffer and is
// valid only while the object lives.
class ThisUserSid {
 public:
  ThisUserSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    // This first call, made with no buffer, only reports the needed size in `size`. The second
    // call fills the buffer. No failure is checked.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer_.resize(size);
    GetTokenInformation(token, TokenUser, buffer_.data(), size, &size);
    CloseHandle(token);
  }
  PSID get() { return reinterpret_cast<TOKEN_USER*>(buffer_.data())->User.Sid; }

 private:
  std::vector<unsigned char> buffer_;
};

// An ACL of `grants` in the order Windows keeps them (deny first), freed
// with the object.
class Acl {
 public:
  explicit Acl(const std::vector<Grant>& grants) {
    ThisUserSid me;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // The world SID has one subauthority. The seven zeros fill the unused slots. The SID is freed
    // below, after SetEntriesInAclW has copied it into the new ACL.
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    std::vector<EXPLICIT_ACCESS_W> entries;
    for (const Grant& grant : grants) {
      EXPLICIT_ACCESS_W entry{};
      entry.grfAccessPermissions = grant.rights;
      entry.grfAccessMode = grant.mode;
      entry.grfInheritance = grant.inheritance;
      entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
      entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
      // TRUSTEE_IS_SID passes the SID through ptstrName. `me` is a local of this constructor, so
      // it lives past the SetEntriesInAclW call that reads it.
      entry.Trustee.ptstrName = static_cast<LPWSTR>(grant.who == Grant::kEveryone ? everyone : me.get());
      entries.push_back(entry);
    }
    // With no old ACL, the list is built from `entries` alone. The result is kept rather than
    // checked so that each test can assert on it next to the case name.
    result_ = SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl_);
    FreeSid(everyone);
  }
  // acl_ stays null when SetEntriesInAclW failed, and LocalFree of null does nothing.
  ~Acl() { LocalFree(acl_); }
  // A copy would free the same ACL a second time.
  Acl(const Acl&) = delete;
  Acl& operator=(const Acl&) = delete;

  DWORD result() const { return result_; }
  ACL* get() const { return acl_; }

 private:
  DWORD result_ = ERROR_SUCCESS;
  ACL* acl_ = nullptr;
};

// Replaces the entry's DACL by `grants` alone, inheriting nothing from its
// folder.
DWORD SetDacl(const std::string& path, const std::vector<Grant>& grants) {
  const Acl acl(grants);
  if (acl.result() != ERROR_SUCCESS) return acl.result();
  std::wstring wide = WinWide(Utf8ToWide(path));
  // PROTECTED_DACL_SECURITY_INFORMATION blocks the ACEs the folder would pass down, so the DACL
  // holds exactly `grants`. The null owner, group and SACL are left unchanged.
  return SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, acl.get(), nullptr);
}

// A fresh folder under the temporary folder, with one file in it; both are
// given back to this user and removed at the end.
class Scratch {
 public:
  Scratch() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id and the counter keep names apart across processes and across Scratch objects
    // in one run, for example ..._4120_0 and then ..._4120_1. GetTempPathW already ends with a
    // backslash.
    folder_ = WideToUtf8(base) + "zq_folder_maker_test_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(counter_++);
    CreateDirectoryW(WinWide(Utf8ToWide(folder_)).c_str(), nullptr);
    file_ = folder_ + "\\pub_store.dat";
    // CREATE_NEW fails rather than reuse an existing file. The handle is closed at once, leaving
    // an empty file.
    const HANDLE file =
        CreateFileW(WinWide(Utf8ToWide(file_)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
  }
  ~Scratch() {
    // Granting this user GENERIC_ALL first lets the deletes succeed even after a case left a
    // protective DACL. The file goes before the folder because RemoveDirectoryW needs the folder
    // empty.
    const std::vector<Grant> mine = {{Grant::kMe, GRANT_ACCESS, GENERIC_ALL}};
    SetDacl(folder_, mine);
    SetDacl(file_, mine);
    DeleteFileW(WinWide(Utf8ToWide(file_)).c_str());
    RemoveDirectoryW(WinWide(Utf8ToWide(folder_)).c_str());
  }
  const std::string& folder() const { return folder_; }
  const std::string& file() const { return file_; }

 private:
  // One counter shared by every Scratch in the process.
  static inline int counter_ = 0;
  std::string folder_;
  std::string file_;
};

// Passed down to both subfolders and files.
constexpr DWORD kSubtree = SUB_CONTAINERS_AND_OBJECTS_INHERIT;

// Wine keeps no access list of its own on a file: it turns one into Unix
// permissions and back. The rules are therefore tried on the ACLs that
// Windows builds, and on real entries below as far as Wine keeps them.
TEST(WinFolderMakerTest, AccessListsThatLetOthersChangeAnEntry) {
  // Every case keeps this full-control grant for this user, so only the other grants decide the
  // answer.
  const Grant mine = {Grant::kMe, GRANT_ACCESS, GENERIC_ALL};
  // Reading and executing only. None of these rights changes an entry.
  const DWORD read = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  // On a folder, GENERIC_WRITE and FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY count as adding only. In
  // folder_denied_before_allowed, the earlier deny takes every changing bit from the GENERIC_ALL
  // grant. In folder_denied_in_part, only DELETE is taken, so WRITE_DAC still counts.
  struct {
    const char* name;
    bool folder;  // else the file in it
    std::vector<Grant> grants;
    bool others;
  } const cases[] = {
      {"folder_mine_alone", true, {mine}, false},
      {"folder_everyone_reads", true, {mine, {Grant::kEveryone, GRANT_ACCESS, read}}, false},
      {"folder_everyone_adds_entries", true,
       {mine, {Grant::kEveryone, GRANT_ACCESS, read | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY}}, false},
      {"folder_generic_write_only_adds", true, {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_WRITE}}, false},
      {"folder_everyone_deletes_children", true, {mine, {Grant::kEveryone, GRANT_ACCESS, FILE_DELETE_CHILD}}, true},
      {"folder_everyone_deletes_it", true, {mine, {Grant::kEveryone, GRANT_ACCESS, DELETE}}, true},
      {"folder_everyone_changes_access", true, {mine, {Grant::kEveryone, GRANT_ACCESS, WRITE_DAC}}, true},
      {"folder_everyone_takes_it", true, {mine, {Grant::kEveryone, GRANT_ACCESS, WRITE_OWNER}}, true},
      {"folder_everyone_generic_all", true, {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_ALL}}, true},
      {"folder_inherit_only_does_not_apply", true,
       {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_ALL, kSubtree | INHERIT_ONLY}}, false},
      {"folder_inherited_applies_too", true, {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_ALL, kSubtree}}, true},
      {"folder_denied_before_allowed", true,
       {mine, {Grant::kEveryone, DENY_ACCESS, FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER},
        {Grant::kEveryone, GRANT_ACCESS, GENERIC_ALL}},
       false},
      {"folder_denied_in_part", true,
       {mine, {Grant::kEveryone, DENY_ACCESS, DELETE}, {Grant::kEveryone, GRANT_ACCESS, DELETE | WRITE_DAC}}, true},
      {"file_mine_alone", false, {mine}, false},
      {"file_everyone_reads", false, {mine, {Grant::kEveryone, GRANT_ACCESS, read}}, false},
      {"file_everyone_writes", false, {mine, {Grant::kEveryone, GRANT_ACCESS, FILE_WRITE_DATA}}, true},
      {"file_everyone_appends", false, {mine, {Grant::kEveryone, GRANT_ACCESS, FILE_APPEND_DATA}}, true},
      {"file_everyone_generic_write", false, {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_WRITE}}, true},
      {"file_everyone_deletes", false, {mine, {Grant::kEveryone, GRANT_ACCESS, DELETE}}, true},
      {"file_everyone_changes_access", false, {mine, {Grant::kEveryone, GRANT_ACCESS, WRITE_DAC}}, true},
  };
  ThisUserSid me;
  for (const auto& c : cases) {
    const Acl acl(c.grants);
    ASSERT_EQ(acl.result(), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
    // The expected answer comes from the grants alone, since each ACL is built fresh and tied to
    // no entry.
    EXPECT_EQ(DaclLetsOthersChange(acl.get(), c.folder, me.get()), c.others) << c.name;
  }
  // A NULL DACL lets everyone do everything, so the answer must be true.
  EXPECT_TRUE(DaclLetsOthersChange(nullptr, true, me.get())) << "a NULL DACL";
  // With no user SID to match, even the grant to this user belongs to someone else.
  EXPECT_TRUE(DaclLetsOthersChange(Acl({mine}).get(), false, nullptr)) << "this user unknown";
}

TEST(WinFolderMakerTest, OthersCanChangeReadsTheEntrysAccessList) {
  const Grant mine = {Grant::kMe, GRANT_ACCESS, GENERIC_ALL};
  struct {
    const char* name;
    std::vector<Grant> grants;  // empty: as made
    bool others;
  } const cases[] = {
      {"as_made", {}, false},
      {"everyone_reads", {mine, {Grant::kEveryone, GRANT_ACCESS, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}}, false},
      {"everyone_may_do_anything", {mine, {Grant::kEveryone, GRANT_ACCESS, GENERIC_ALL}}, true},
  };
  for (const auto& c : cases) {
    // A fresh Scratch per case, so no DACL carries over from one case to the next.
    Scratch scratch;
    for (const std::string& path : {scratch.folder(), scratch.file()}) {
      // With no grants ("as_made"), the entries keep what they inherited from the temporary
      // folder, and the case expects that not to let others change them.
      if (!c.grants.empty()) {
        ASSERT_EQ(SetDacl(path, c.grants), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
      }
      EXPECT_EQ(WinFolderMaker().OthersCanChange(path), c.others) << c.name << " " << path;
    }
  }
}

TEST(WinFolderMakerTest, NothingThereIsNothingToChange) {
  Scratch scratch;
  // A missing entry counts as nothing to change, even when its parent folder is missing as well.
  EXPECT_FALSE(WinFolderMaker().OthersCanChange(scratch.folder() + "\\missing"));
  EXPECT_FALSE(WinFolderMaker().OthersCanChange(scratch.folder() + "\\missing\\pub_store.dat"));
}

TEST(WinFolderMakerTest, RemovesOnlyAnEmptyFolder) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // There is no counter here, so the name is distinct per process only.
  const std::string outer = WideToUtf8(base) + "zq_rmdir_test_" + std::to_string(GetCurrentProcessId());
  const std::string inner = outer + "\\inner";
  WinFolderMaker maker;
  // The one-argument MakeFolder is the base class overload that the header brings in with `using`.
  ASSERT_TRUE(maker.MakeFolder(outer).ok());
  ASSERT_TRUE(maker.MakeFolder(inner).ok());
  // RemoveDirectoryW fails while `inner` is still inside.
  EXPECT_FALSE(maker.RemoveEmptyFolder(outer).ok()) << "it holds a folder";
  EXPECT_TRUE(maker.RemoveEmptyFolder(inner).ok());
  EXPECT_TRUE(maker.RemoveEmptyFolder(outer).ok());
  // Both removals must have succeeded for the folder to be gone.
  EXPECT_FALSE(maker.IsFolder(outer));
}

}  // namespace
}  // namespace zq
