// The host's own settings: two black lists and two switches in four files
// of the BHO folder. Its methods are the command handlers the dispatcher
// calls. Built on the main thread before the conversation, then used only by
// the reader thread.
#ifndef ZQ_POLICY_HOST_SETTINGS_H_
#define ZQ_POLICY_HOST_SETTINGS_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq {

class CHostSettings {
 public:
  // Builds the four paths and loads the two switches (see Load).
  explicit CHostSettings(Platform& platform);

  bool AddBlackListWebsite(const std::string& text);
  bool AddBlackListPage(const std::string& text);
  bool RemoveBlackListWebsite(const std::string& text);
  bool RemoveBlackListPage(const std::string& text);
  // Every line of the list in file order; false when the file cannot be read.
  bool GetBlackListWebsites(std::vector<std::string>& entries);
  bool GetBlackListPages(std::vector<std::string>& entries);

  // The set commands change the switch in memory even when its file cannot
  // be written, and always succeed.
  bool SetPluginEnabled(bool enabled);
  bool GetPluginEnabled() const { return plugin_enabled_; }
  bool SetMoniterDynamicLinks(bool monitor);
  bool GetMoniterDynamicLinks() const { return monitor_dynamic_links_; }

  Platform& platform() { return platform_; }

 private:
  // The switch files are read here only: a later change by another process
  // is seen by the next host process.
  void Load();

  Platform& platform_;
  std::string black_list_websites_path_;
  std::string black_list_pages_path_;
  std::string plugin_switch_path_;
  std::string dynamic_links_switch_path_;
  bool plugin_enabled_ = true;
  bool monitor_dynamic_links_ = false;
};

}  // namespace zq

#endif  // ZQ_POLICY_HOST_SETTINGS_H_
