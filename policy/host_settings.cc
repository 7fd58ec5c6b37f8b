/*
 * Implements the host's settings commands on four files in the BHO folder. The constructor
 * resolves the file paths once and reads both switches. List commands then go to the list files on
 * every call, while the switch getters answer from cached values that the setters update. When
 * there is no BHO folder every path is empty, so list operations fail and the switches keep their
 * defaults.
 */
#include "policy/host_settings.h"

#include "base/utf16.h"
#include "policy/bho_folder.h"
#include "policy/black_list.h"
#include "policy/switch_file.h"

namespace zq {

CHostSettings::CHostSettings(Platform& platform) : platform_(platform) { Load(); }

void CHostSettings::Load() {
  black_list_websites_path_ = WideToUtf8(GetBhoFilePath(platform_, u"BlackListWebsites"));
  black_list_pages_path_ = WideToUtf8(GetBhoFilePath(platform_, u"BlackListPages"));
  plugin_switch_path_ = WideToUtf8(GetBhoFilePath(platform_, u"ChromeCfg"));
  dynamic_links_switch_path_ = WideToUtf8(GetBhoFilePath(platform_, u"ChromeMoniterCfg"));
  // When ReadSwitchFile gives no value, the in-class default stays: true for the plugin switch,
  // false for dynamic links.
  plugin_enabled_ = ReadSwitchFile(platform_.files, plugin_switch_path_).value_or(plugin_enabled_);
  monitor_dynamic_links_ =
      ReadSwitchFile(platform_.files, dynamic_links_switch_path_).value_or(monitor_dynamic_links_);
}

bool CHostSettings::AddBlackListWebsite(const std::string& text) {
  return AddListEntry(platform_.files, black_list_websites_path_, text);
}

bool CHostSettings::AddBlackListPage(const std::string& text) {
  return AddListEntry(platform_.files, black_list_pages_path_, text);
}

bool CHostSettings::RemoveBlackListWebsite(const std::string& text) {
  return RemoveListEntry(platform_.files, black_list_websites_path_, text);
}

bool CHostSettings::RemoveBlackListPage(const std::string& text) {
  return RemoveListEntry(platform_.files, black_list_pages_path_, text);
}

bool CHostSettings::GetBlackListWebsites(std::vector<std::string>& entries) {
  return ReadListEntries(platform_.files, black_list_websites_path_, entries);
}

bool CHostSettings::GetBlackListPages(std::vector<std::string>& entries) {
  return ReadListEntries(platform_.files, black_list_pages_path_, entries);
}

bool CHostSettings::SetPluginEnabled(bool enabled) {
  // The write's result is dropped, so the cached value and the file can differ until the next host
  // process reads the file.
  WriteSwitchFile(platform_.files, plugin_switch_path_, enabled);
  plugin_enabled_ = enabled;
  return true;
}

bool CHostSettings::SetMoniterDynamicLinks(bool monitor) {
  // As with the plugin switch, memory changes even if the file write fails.
  WriteSwitchFile(platform_.files, dynamic_links_switch_path_, monitor);
  monitor_dynamic_links_ = monitor;
  return true;
}

}  // namespace zq
