/*
 * Walks the host's parent chain through the platform's process lookups, passing over command
 * interpreters, to name the process that started the host.
 */
#include "env/browser_process.h"

#include <optional>
#include <set>

#include "base/ascii_case.h"
#include "base/path_append.h"
#include "base/utf16.h"

namespace zq {
namespace {

bool IsCommandInterpreter(const std::u16string& image_name) {
  const std::u16string name = LowerAscii(image_name);
  return name == u"cmd.exe" || name == u"sh" || name == u"bash" || name == u"dash";
}

}  // namespace

bool GetParentProcessId(Platform& platform, uint32_t pid, uint32_t& parent) {
  const std::optional<uint32_t> found = platform.processes.ParentProcessId(pid);
  if (!found) return false;
  parent = *found;
  return true;
}

bool GetProcessImageName(Platform& platform, uint32_t pid, std::u16string& name) {
  const std::optional<std::string> image = platform.processes.ImageName(pid);
  if (!image) return false;
  // A name of 300 units comes back cut to kMaxPath - 1 units, which is 259 in the test.
  name = Utf8ToWide(*image).substr(0, kMaxPath - 1);
  return true;
}

void GetBrowserProcessName(Platform& platform, std::string& name) {
  std::u16string image;
  uint32_t current = platform.processes.CurrentProcessId();
  // Process IDs are reused, so a chain read one link at a time can meet
  // itself again; without this the walk would never end.
  std::set<uint32_t> seen = {current};
  for (;;) {
    uint32_t parent = 0;
    if (!GetParentProcessId(platform, current, parent)) break;
    if (!GetProcessImageName(platform, parent, image)) break;
    if (!IsCommandInterpreter(image)) break;
    // Cleared so that a failed lookup further up leaves an empty name, not the interpreter's name.
    image.clear();
    // A parent already seen means the chain forms a ring; the name, just cleared, stays empty.
    if (!seen.insert(parent).second) break;
    current = parent;
  }
  name = WideToUtf8(image);
}

}  // namespace zq
