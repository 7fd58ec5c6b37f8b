/*
 * Adds the Linux part of the check report. Under one heading it judges the BHO folder, whether the
 * download manager's agent is registered and can be created, and the newest crash report. Each
 * goes in as one finding with a level, except that a failed crash report listing goes to standard
 * error instead.
 */
#include "setup/linux/check_shared_linux.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "platform/linux/registry_linux.h"
#include "policy/bho_folder.h"
#include "setup/reports_command.h"

namespace zq {

// What the host shares with the download manager, and its crash reports.
void CheckSharedParts(Platform& platform, Findings& findings) {
  findings.Heading("Shared with the download manager");
  const std::string bho = WideToUtf8(GetBhoFolder(platform));
  const std::optional<std::string> data = platform.folders.LocalAppDataLow();
  // An empty BHO folder while a low data folder is known is a failure, reported as a folder or
  // link on the way owned by another user. With no data folder either, it is only a warning.
  if (bho.empty() && data) {
    findings.Add(Level::kFailure, "the host uses no BHO folder: a folder or link on the way to it below " + *data +
                                      " belongs to another user");
  } else if (bho.empty()) {
    findings.Add(Level::kWarning, "there is no BHO folder: HOME and XDG_DATA_HOME name no data folder");
  } else if (platform.folder_maker.IsFolder(bho)) {
    findings.Add(Level::kOk, "BHO folder " + bho);
  } else {
    findings.Add(Level::kWarning, "no BHO folder " + bho +
                                      " (the download manager makes it; the host works without it, with its default "
                                      "settings)");
  }
  const std::optional<std::string> class_id = platform.automation.ClassIdFromProgId(u"QuorrelAgent.Agent");
  if (!class_id) {
    findings.Add(Level::kWarning,
                 "no download manager agent registered (QuorrelAgent.Agent in " +
                     UserClassesFile(platform.folders).value_or("this user's classes file") + " or " +
                     MachineHiveFile(platform.folders, RegistryHive::kClassesRoot) +
                     "); the host works without it, with no downloads handed over; register ours with: "
                     "zq_ext_chrome_setup agent install");
  } else {
    // The library is the default value of the InprocServer32 key. A missing value becomes empty,
    // which the warning below reports as naming no library.
    const std::string library =
        platform.registry.ReadString(RegistryHive::kClassesRoot, "CLSID\\" + *class_id + "\\InprocServer32", "")
            .value_or("");
    // Creating an instance is the actual load test, bracketed by Initialize and Uninitialize. The
    // instance is only compared with null.
    platform.automation.Initialize();
    const bool loads = platform.automation.CreateInstance(*class_id) != nullptr;
    platform.automation.Uninitialize();
    if (loads) {
      findings.Add(Level::kOk, "download manager agent " + *class_id + ": " + library + " loads");
    } else {
      findings.Add(Level::kWarning, "download manager agent " + *class_id + " is registered, but " +
                                        (library.empty() ? std::string("names no library") : library + " does not load") +
                                        "; the host works without it, with no downloads handed over");
    }
  }
  const std::string folder = CrashReportFolder(platform);
  std::vector<CrashReport> reports;
  // A listing that fails adds no finding, so the section then ends without a crash report line.
  if (const Status listed = ListCrashReports(platform.files, folder, reports); !listed.ok()) {
    std::cerr << "zq_ext_chrome_setup: cannot " << listed.message() << "\n";
  } else if (!reports.empty()) {
    // The front report is shown as the newest and as --show 1, so this relies on ListCrashReports
    // putting the newest first.
    findings.Add(Level::kNote, "newest crash report: " + folder + "/" + reports.front().name + " (" +
                                   CrashReportTime(reports.front().name) +
                                   "); print it with: zq_ext_chrome_setup reports --show 1");
  } else {
    findings.Add(Level::kOk, "no crash reports");
  }
}

}  // namespace zq
