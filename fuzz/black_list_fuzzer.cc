// The black-list files: any starting content, then adds, removes and reads.
// Input: content NUL op NUL op ...; an op is "a" (add), "r" (remove) or
// anything else (read) followed by its text. A first field of a single
// NUL-free "-" stands for no file at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "fuzz/fuzz_input.h"
#include "platform/memory/memory_platform.h"
#include "policy/black_list.h"

namespace zq {
namespace {

constexpr char kFolder[] = "/bho";
constexpr char kPath[] = "/bho/BlackListPages";

// Returns nullopt when ReadListEntries fails, so a missing file stays distinct from an empty list.
std::optional<std::vector<std::string>> Entries(MemoryFiles& files) {
  std::vector<std::string> entries;
  if (!ReadListEntries(files, kPath, entries)) return std::nullopt;
  return entries;
}

std::optional<std::string> Content(MemoryFiles& files) { return files.ReadFile(kPath); }

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  std::string_view input = InputText(data, size);
  MemoryFiles files;
  files.AddFolder(kFolder);
  const size_t end = input.find('\0');
  const std::string_view content = input.substr(0, end);
  // A "-" content leaves no file, which lets adds start from nothing and exercises removes that
  // must fail.
  if (content != "-") files.contents()[kPath] = std::string(content);
  // With no NUL after the content, nothing remains and no op runs.
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);

  // At most 32 ops are run, bounding the work per input.
  for (int ops = 0; ops < 32 && !input.empty(); ++ops) {
    const size_t next = input.find('\0');
    const std::string_view op = input.substr(0, next);
    input.remove_prefix(next == std::string_view::npos ? input.size() : next + 1);
    // The op letter is dropped, and an empty op gives empty text and acts as a read.
    const std::string text(op.empty() ? op : op.substr(1));
    // Both snapshots are taken before the op, so the expected result can be built from them and a
    // refused op can be compared against them.
    const std::optional<std::string> before = Content(files);
    const std::optional<std::vector<std::string>> entries = Entries(files);
    Require(entries.has_value() == before.has_value(), "a list reads exactly when its file is there");
    // Any other letter only reads, and the check above has already run on it.
    if (op.empty() || (op[0] != 'a' && op[0] != 'r')) continue;

    if (op[0] == 'a') {
      const bool added = AddListEntry(files, kPath, text);
      Require(added == IsStorableEntry(text), "every storable text is added, and nothing else");
      if (!added) {
        Require(Content(files) == before, "a refused add leaves the file alone");
        continue;
      }
      // An add to a missing file starts from an empty list.
      std::vector<std::string> expected = entries.value_or(std::vector<std::string>());
      expected.push_back(text);
      Require(Entries(files) == expected, "an add appends exactly one entry");
    } else {
      const bool removed = RemoveListEntry(files, kPath, text);
      // A remove fails on a missing file even for a storable text, so *entries below always has a
      // value.
      Require(removed == (IsStorableEntry(text) && before.has_value()), "a remove works on an existing file");
      if (!removed) {
        Require(Content(files) == before, "a refused remove leaves the file alone");
        continue;
      }
      std::vector<std::string> expected = *entries;
      // An entry matches when it equals the text or when its well-formed UTF-8 form does, so a
      // stored malformed entry is removed by its repaired text.
      expected.erase(std::remove_if(expected.begin(), expected.end(),
                                    [&](const std::string& e) { return e == text || ToWellFormedUtf8(e) == text; }),
                     expected.end());
      Require(Entries(files) == expected, "a remove takes out the equal entries and keeps the rest in order");
    }
    // This is reached only after a successful add or remove, so the file exists.
    const std::string after = *Content(files);
    Require(after.empty() || after.back() == '\n', "a written list ends in a line break");
  }
  return 0;
}
