/*
 * Configures the crash reporter with four calls: the report folder under the temporary folder, the
 * peer ID, the host's names with its file version, and the show mode.
 */
#include "host/crash_reporter_setup.h"

#include <string>

#include "base/path_append.h"
#include "base/utf16.h"
#include "bug_handler/report_location.h"
#include "env/file_version.h"

namespace zq {

void SetUpCrashReporter(Platform& platform, CrashReporter& reporter, PeerIdCache& peer_ids) {
  std::u16string folder = Utf8ToWide(platform.folders.TempFolder());
  // The trailing "/" makes the folder end in a separator. If appending fails, the empty string is
  // passed rather than the bare temporary folder.
  if (!PathAppend(folder, Utf8ToWide(kReportFolderName) + u"/")) folder.clear();
  reporter.SetBugReportRootDir(folder);

  // Zeroed, with room for a terminator, so a failed GetPeerId leaves an empty string and SetPeerID
  // receives "".
  char peer_id[kPeerIdLength + 1] = {};
  uint32_t peer_id_length = kPeerIdLength;
  GetPeerId(platform, peer_ids, peer_id, &peer_id_length, kCrashReporterProductFlags);
  reporter.SetPeerID(peer_id);

  // A path cut to fit the buffer would name another file: no version then.
  const std::u16string own_path = Utf8ToWide(platform.processes.ExecutablePath().value_or(""));
  const std::u16string version = own_path.size() < kMaxPath ? FormatFileVersion(platform, own_path, u'.').text : u"";
  reporter.InitBugHandler(u"native messaging host", 0, 0, Utf8ToWide(kHostReportPrefix), version);
  reporter.SetReportShowMode(1);
}

}  // namespace zq
