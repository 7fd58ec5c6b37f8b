// The built zq_ext_chrome.exe as Windows sees it: a GUI-subsystem program,
// so that no console window opens for it, with an icon, its version, and a
// manifest that keeps it unelevated and binds the common controls 6; and no
// resource the host has no use for.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

std::wstring HostPath() { return WinWide(Utf8ToWide(SystemPath(ZQ_HOST_PATH))); }

// The file's bytes are parsed as a PE image by hand: the DOS header gives the offset of the NT
// headers, which hold the machine and subsystem fields.
TEST(ExecutableTest, IsAGuiSubsystemProgram) {
  const std::optional<std::string> image = ReadFile(ZQ_HOST_PATH);
  // The file must be larger than the DOS header before that header is copied out. Copying into a
  // local struct with memcpy makes no alignment assumption about the string's buffer.
  ASSERT_TRUE(image && image->size() > sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image->data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  // e_lfanew is the file offset of the NT headers. The whole 32-bit header must fit inside the
  // file, so a truncated image fails here instead of being read past its end.
  ASSERT_LE(static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS32), image->size());
  IMAGE_NT_HEADERS32 nt;
  std::memcpy(&nt, image->data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  // A GUI-subsystem image gets no console from Windows when it starts.
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

std::wstring VersionString(const std::string& data, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT units = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &units) || value == nullptr) {
    return L"(none)";
  }
  return std::wstring(value, wcsnlen(value, units));
}

TEST(ExecutableTest, CarriesItsVersion) {
  const std::wstring path = HostPath();
  DWORD ignored = 0;
  // This is the usual two-step read: first the size, then GetFileVersionInfoW fills a buffer of
  // exactly that size.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 7u);
  EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwProductVersionLS, (0u << 16) | 7u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  // The string table is written independently of the fixed numbers, so it is checked on its own.
  EXPECT_EQ(VersionString(data, L"FileVersion"), L"1.0.0.7");
  EXPECT_EQ(VersionString(data, L"ProductVersion"), L"1.0.0.7");
  EXPECT_EQ(VersionString(data, L"InternalName"), L"zq_ext_chrome.exe");
  EXPECT_EQ(VersionString(data, L"OriginalFilename"), L"zq_ext_chrome.exe");
}

// The executable's resources, loaded as data only.
class Resources {
 public:
  // LOAD_LIBRARY_AS_DATAFILE maps the file only for resource access and runs none of its code. On
  // failure module_ stays null, which loaded() reports and the tests assert before going on.
  Resources() : module_(LoadLibraryExW(HostPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~Resources() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  bool loaded() const { return module_ != nullptr; }

  // The numbered resource types present.
  std::set<ULONG_PTR> Types() const {
    std::set<ULONG_PTR> types;
    // EnumResourceTypesW calls AddType once per type, with the set passed through the LONG_PTR
    // argument. Its result is ignored, so a failed enumeration leaves the set empty and every
    // "present" check fails.
    EnumResourceTypesW(module_, AddType, reinterpret_cast<LONG_PTR>(&types));
    return types;
  }

  bool LoadsIcon(int size) const {
    // This asks for icon resource 1 at size by size pixels. The handle is destroyed at once
    // because only whether it loads matters.
    const HANDLE icon = LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    if (icon == nullptr) return false;
    DestroyIcon(static_cast<HICON>(icon));
    return true;
  }

  std::string Manifest() const {
    // The loader reads an executable's manifest from resource ID 1. Every failure yields "", so
    // the manifest checks fail with the empty text printed.
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (found == nullptr) return "";
    const HGLOBAL loaded = LoadResource(module_, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    // Resource bytes carry no terminator, so the length comes from SizeofResource.
    return bytes != nullptr ? std::string(static_cast<const char*>(bytes), SizeofResource(module_, found)) : "";
  }

 private:
  // Only numbered types are kept, their pointer value being the ID; types named by string are
  // skipped. Returning TRUE continues the enumeration.
  static BOOL CALLBACK AddType(HMODULE, LPWSTR type, LONG_PTR types) {
    if (IS_INTRESOURCE(type)) reinterpret_cast<std::set<ULONG_PTR>*>(types)->insert(reinterpret_cast<ULONG_PTR>(type));
    return TRUE;
  }

  HMODULE module_;
};

TEST(ExecutableTest, HasAnIconAManifestAndNothingElseButItsVersion) {
  const Resources resources;
  ASSERT_TRUE(resources.loaded());
  const std::set<ULONG_PTR> types = resources.Types();
  // The RT_ constants are pointer-typed IDs, cast to the set's key type. A set's count is 0 or 1,
  // so 1 means present.
  for (const auto& [type, name] : {std::pair{RT_GROUP_ICON, "icon"},
                                   {RT_ICON, "icon image"},
                                   {RT_VERSION, "version"},
                                   {RT_MANIFEST, "manifest"}}) {
    EXPECT_EQ(types.count(reinterpret_cast<ULONG_PTR>(type)), 1u) << name;
  }
  for (const auto& [type, name] : {std::pair{RT_MENU, "menu"},
                                   {RT_ACCELERATOR, "accelerators"},
                                   {RT_STRING, "string table"},
                                   {MAKEINTRESOURCEW(241), "toolbar"},
                                   {RT_DIALOG, "dialog"},
                                   {RT_BITMAP, "bitmap"}}) {
    EXPECT_EQ(types.count(reinterpret_cast<ULONG_PTR>(type)), 0u) << name;
  }
  EXPECT_TRUE(resources.LoadsIcon(32)) << "the icon in the size a window's title bar and the taskbar ask for";
}

TEST(ExecutableTest, TheManifestRunsItAsTheUserWithCommonControls6) {
  // The temporary Resources lives to the end of the full expression, so the module is freed only
  // after Manifest has copied its bytes.
  const std::string manifest = Resources().Manifest();
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(R"(uiAccess="false")"), std::string::npos) << manifest;
  const size_t controls = manifest.find(R"(name="Microsoft.Windows.Common-Controls")");
  ASSERT_NE(controls, std::string::npos) << manifest;
  // The substring runs from the common-controls name to the next "/>", so the version and token
  // must belong to that one element and not, say, to the XML declaration's version. If no "/>"
  // follows, npos makes substr take the rest of the text.
  const std::string identity = manifest.substr(controls, manifest.find("/>", controls) - controls);
  EXPECT_NE(identity.find(R"(version="6.0.0.0")"), std::string::npos) << identity;
  EXPECT_NE(identity.find(R"(publicKeyToken="6595b64144ccf1df")"), std::string::npos) << identity;
}

}  // namespace
}  // namespace zq
