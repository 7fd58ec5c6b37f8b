/*
 * Builds the feedback page URL from the manager's version and the agent's peer id, then asks the
 * platform launcher to open it, trying the desktop handler before a fallback browser.
 */
#include "report/feedback.h"

#include "base/utf16.h"
#include "bridge/agent_client.h"
#include "env/manager_version.h"
#include "report/stat_url.h"

namespace zq {
namespace {

constexpr char16_t kFeedbackHost[] = u"feedback.quorrel.example";

}  // namespace

std::u16string BuildFeedbackUrl(std::u16string_view manager_version, std::u16string_view peer_id) {
  std::u16string url = std::u16string(u"http://") + kFeedbackHost +
                       u"/client/view/dist/1.0/feedback.html?version=" + std::u16string(manager_version) +
                       u"&pid=" + std::u16string(peer_id);
  // The cut drops the tail, so an overlong version loses the pid first.
  if (url.size() > kMaxFormattedUrlUnits) url.resize(kMaxFormattedUrlUnits);
  return url;
}

bool OpenUrlInBrowser(Platform& platform, std::u16string_view url) {
  const std::string url8 = WideToUtf8(url);
  // The || stops at the first launch that starts, so the fallback is tried only after the handler
  // fails.
  return platform.launcher.OpenWithDesktopHandler(url8).ok() || platform.launcher.StartFallbackBrowser(url8).ok();
}

bool Feedback(Platform& platform) {
  std::u16string version;
  GetManagerVersion(platform, version);
  const std::u16string peer_id = GetAgentPeerId(platform);
  return OpenUrlInBrowser(platform, BuildFeedbackUrl(version, peer_id));
}

}  // namespace zq
