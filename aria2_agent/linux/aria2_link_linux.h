// The agent's link to aria2 on Linux: settings and secret under the user's
// XDG folders, JSON-RPC over loopback HTTP, aria2c started as a daemon when
// none answers.
#ifndef ZQ_ARIA2_AGENT_LINUX_ARIA2_LINK_LINUX_H_
#define ZQ_ARIA2_AGENT_LINUX_ARIA2_LINK_LINUX_H_

#include <string>

#include "aria2_agent/aria2_link.h"

namespace zq {

class LinuxAria2Link : public Aria2Link {
 public:
  // How long a freshly started aria2 has to answer.
  static constexpr int kStartWaitMs = 3000;
  // The settings file's size that is read; the rest is ignored.
  static constexpr size_t kMaxSettingsBytes = 65536;

  AgentSettings Settings() override;
  Aria2Connection Connect(const AgentSettings& settings) override;
  std::string DownloadFolder(const AgentSettings& settings) override;
  std::string Aria2cPath() override;
  std::string NewGid() override;
};

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_LINUX_ARIA2_LINK_LINUX_H_
