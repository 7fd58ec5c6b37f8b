/*
 * Gathers five facts independently and converts each UTF-16 result to UTF-8. A failed probe leaves
 * its string empty, and the function returns true whatever the probes give.
 */
#include "env/quorrel_info.h"

#include "base/path_append.h"
#include "base/utf16.h"
#include "bridge/agent_client.h"
#include "env/browser_process.h"
#include "env/file_version.h"
#include "env/manager_version.h"
#include "env/os_version.h"

namespace zq {

bool GetQuorrelInfo(Platform& platform, std::string& manager_version, std::string& peer_id,
                    std::string& os_version, std::string& native_version, std::string& parent_process) {
  std::u16string text;
  GetManagerVersion(platform, text);
  manager_version = WideToUtf8(text);

  peer_id = WideToUtf8(GetAgentPeerId(platform));

  // The buffer is reused, and the probes leave their output unchanged on failure, so without
  // clearing, a failed probe would report the previous probe's text.
  text.clear();
  GetOsVersionText(platform, text);
  os_version = WideToUtf8(text);

  // A path cut to fit the buffer would name another file: read none then.
  text.clear();
  if (const std::optional<std::string> own = platform.processes.ExecutablePath()) {
    const std::u16string own_path = Utf8ToWide(*own);
    // The strict comparison skips any path that reaches kMaxPath units; the tests show a 259-unit
    // path read and a 260-unit one skipped.
    if (own_path.size() < kMaxPath) GetFileVersionText(platform, own_path, text);
  }
  native_version = WideToUtf8(text);

  // Its return value is ignored, so parent_process is whatever this call leaves in it.
  GetBrowserProcessName(platform, parent_process);
  return true;
}

}  // namespace zq
