// The batch text splitter, alone and as the download hand-off uses it.
// Input: limit codes NUL batch text (UTF-8). Each code byte is one field's
// limit: "L" 4,094, "S" 1,022, "C" 18, any other byte its own value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "bridge/download_handoff.h"
#include "bridge/task_text.h"
#include "fuzz/fuzz_input.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

size_t Limit(char code) {
  switch (code) {
    case 'L':
      return 4094;
    case 'S':
      return 1022;
    case 'C':
      return 18;
    default:
      return static_cast<uint8_t>(code);
  }
}

// A field is taken only when a marker ends it within the limit; it is the
// text up to that marker, and the reader moves just past the marker.
void CheckReader(std::string_view codes, const std::u16string& text) {
  TaskTextReader reader(text);
  size_t at = 0;
  for (const char code : codes) {
    const size_t limit = Limit(code);
    std::u16string field = u"(untouched)";
    const size_t marker = text.find(kFieldMarker, at);
    if (reader.TakeField(limit, field)) {
      Require(marker != std::u16string::npos && marker - at <= limit, "a field is taken only within its limit");
      Require(field == text.substr(at, marker - at), "a field is the text up to the next marker");
      at = marker + kFieldMarker.size();
    } else {
      Require(marker == std::u16string::npos || marker - at > limit, "a field within its limit is taken");
      Require(field == u"(untouched)", "a refused field leaves the output alone");
    }
  }
}

// Every task the agent gets holds fields within their limits and free of
// markers, unless the whole text went as one link; the batch ends with one
// commit or one cancel.
void CheckHandoff(const std::u16string& text) {
  MemoryPlatform memory;
  std::vector<std::vector<Variant>> tasks;
  int endings = 0;
  memory.automation.answer = [&](const std::u16string& method, const std::vector<Variant>& args, Variant* result) {
    if (method == u"AddTask4") tasks.push_back(args);
    if (method == u"CommitTasks4" || method == u"CancelTasks") ++endings;
    if (result) *result = Variant::Int32(1);
    return true;
  };
  RunTaskBatch(memory.platform, text);
  Require(endings <= 1, "a batch ends once");
  Require(tasks.empty() || endings == 1, "a batch with tasks is committed or cancelled");
  for (const std::vector<Variant>& task : tasks) {
    Require(task.size() == 11, "AddTask4 takes eleven arguments");
    if (task[0].text == text && task[4].text.empty()) continue;  // the whole text as one link
    // Declared order: url, field 2, "", field 3, header, -1, 0, -1, field 4, field 6, field 5.
    const size_t limits[] = {4094, 1022, 0, 1022, 4094, 0, 0, 0, 4094, 1022, 1022};
    for (size_t i = 0; i < task.size(); ++i) {
      if (task[i].type != Variant::Type::kString) continue;
      Require(task[i].text.size() <= limits[i], "a task field is within its limit");
      Require(task[i].text.find(kFieldMarker) == std::u16string::npos, "a task field holds no marker");
    }
  }
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = SplitFields(InputText(data, size), 2);
  const std::u16string text = Utf8ToWide(fields[1]);
  CheckReader(fields[0].substr(0, 64), text);
  CheckHandoff(text);
  return 0;
}
