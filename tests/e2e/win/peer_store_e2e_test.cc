// The machine peer ID store that the Windows host writes at start-up, in the
// machine-wide application data folder, and the system store it reads.
#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "peerid/store_text.h"
#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// Asks the shell for the folder's path and converts it to UTF-8; when no path comes back the
// result is empty, and the shell's buffer is freed either way.
std::string KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::string folder = path != nullptr ? WideToUtf8(path) : "";
  CoTaskMemFree(path);
  return folder;
}

std::string SharedStore() { return KnownFolder(FOLDERID_ProgramData) + "\\Quorrel Network\\DoravadeDev\\pub_store.dat"; }

std::string SystemStore() {
  wchar_t folder[MAX_PATH];
  // GetSystemDirectoryW returns the number of characters written, so the string is cut at that
  // count rather than at the buffer's end.
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return WideToUtf8(std::wstring(folder, length)) + "\\pub_store.dat";
}

// A key of the store's "peerid" section.
std::optional<std::string> Stored(const std::string& key) {
  // A missing file reads as empty text, so every key then comes back as nullopt.
  std::istringstream lines(ReadFile(SharedStore()).value_or(""));
  std::string line;
  bool in_section = false;
  while (std::getline(lines, line)) {
    // Drops the CR of CRLF endings: with "[peerid]\r\nrand=Q2X\r\n" and key "rand" the result is
    // "Q2X", not "Q2X\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Every header line sets or clears the flag, so only keys between "[peerid]" and the next
    // header can match; the first match wins.
    if (!line.empty() && line[0] == '[') in_section = line == "[peerid]";
    if (in_section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// The value of a string field of the stored bencoded record.
std::string RecordField(const std::string& record, const std::string& key) {
  // Looks for the bencoded key, then reads the length before the next colon: in "d4:hash3:Q2Xe"
  // the tag "4:hash" is followed by "3", so the result is "Q2X". A field "0:" gives an empty
  // string, while an absent key gives "(missing)".
  const std::string tag = std::to_string(key.size()) + ":" + key;
  const size_t at = record.find(tag);
  if (at == std::string::npos) return "(missing)";
  size_t colon = record.find(':', at + tag.size());
  if (colon == std::string::npos) return "(malformed)";
  const size_t length = std::stoul(record.substr(at + tag.size(), colon - at - tag.size()));
  return record.substr(colon + 1, length);
}

// The MAC texts this machine can give: its adapters', its volume serial's
// stand-in, and the text used when there is neither.
std::set<std::string> MachineMacTexts() {
  // Kept as the fallback text, so the set is never empty.
  std::set<std::string> texts = {"FFFFFFFFFFFF"};
  const auto format = [](const unsigned char* bytes) {
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return std::string(text);
  };
  ULONG size = 0;
  // The first call, without a buffer, only reports the size needed; a size of zero skips the
  // adapters.
  GetAdaptersInfo(nullptr, &size);
  std::string buffer(size, '\0');
  if (size > 0 && GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) == ERROR_SUCCESS) {
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); adapter; adapter = adapter->Next) {
      texts.insert(format(adapter->Address));
    }
  }
  DWORD serial = 0;
  if (GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    // The serial's bytes go low byte first, then two zeros: serial 0x12345678 gives
    // "785634120000".
    const unsigned char bytes[6] = {static_cast<unsigned char>(serial), static_cast<unsigned char>(serial >> 8),
                                    static_cast<unsigned char>(serial >> 16), static_cast<unsigned char>(serial >> 24),
                                    0, 0};
    texts.insert(format(bytes));
  }
  return texts;
}

void RunHost() {
  HostTree tree;
  Host host(tree);
  EXPECT_NE(host.Ask(R"({"funcName":"GetPluginEnabled"})").find(R"("result")"), std::string::npos);
  EXPECT_EQ(host.Finish(), 1);
}

class PeerStoreTest : public testing::Test {
 protected:
  // Both stores are deleted before and after each test, so every test starts with neither file and
  // leaves none behind.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    DeleteFileW(WinWide(Utf8ToWide(SharedStore())).c_str());
    DeleteFileW(WinWide(Utf8ToWide(SystemStore())).c_str());
  }
};

TEST_F(PeerStoreTest, TheRecordGoesToTheMachineWideFolderAndIsKept) {
  RunHost();
  const std::optional<std::string> first = ReadFile(SharedStore());
  ASSERT_TRUE(first) << SharedStore();
  // A missing key decodes from empty text, and the field checks below then fail.
  const std::string record = DecodeStoreText(Stored("computer").value_or(""));
  const std::string mac = RecordField(record, "mac");
  EXPECT_EQ(MachineMacTexts().count(mac), 1u) << "not a MAC of this machine: " << mac;
  const std::string hash = RecordField(record, "hash");
  // The hash suffix is expected to be exactly three characters.
  EXPECT_EQ(hash.size(), 3u) << record;
  // Wine shows no disk serial, so the suffix is drawn and kept for the next
  // process beside the record.
  if (RecordField(record, "serial").empty()) {
    EXPECT_EQ(Stored("rand"), hash);
  }

  // A second host on the same machine must leave the shared file unchanged, byte for byte.
  RunHost();
  EXPECT_EQ(ReadFile(SharedStore()), first) << "a record that fits the machine is kept as it is";
}

TEST_F(PeerStoreTest, TheSystemStoreGivesTheSuffixWhenTheSharedHasNone) {
  // Only the system store holds a suffix; the shared store is absent after SetUp.
  WriteFile(SystemStore(), "[peerid]\r\nrand=Q2X\r\n");
  RunHost();
  const std::string record = DecodeStoreText(Stored("computer").value_or(""));
  if (RecordField(record, "serial").empty()) {
    EXPECT_EQ(RecordField(record, "hash"), "Q2X") << record;
    // The suffix is used but not written into the shared store.
    EXPECT_EQ(Stored("rand"), std::nullopt) << "a suffix of the system store is not copied";
  }
  // Reading the system store must not rewrite it.
  EXPECT_EQ(ReadFile(SystemStore()), std::optional<std::string>("[peerid]\r\nrand=Q2X\r\n"));
}

}  // namespace
}  // namespace zq
