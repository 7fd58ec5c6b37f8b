// "zq_ext_chrome_setup install" and "uninstall": the host's native messaging
// manifests where every browser reads them, per user or machine-wide
// (--system), written once over HostRegistrations. On Linux those are the
// browsers' manifest folders; on Windows two manifests beside the host, one
// per browser family, and each browser's registry key naming one, in HKCU or
// (--system) HKLM's 32-bit view.
#ifndef ZQ_SETUP_INSTALL_COMMAND_H_
#define ZQ_SETUP_INSTALL_COMMAND_H_

#include <string>
#include <vector>

#include "setup/setup_system.h"

namespace zq {

// install [--system] [--host PATH] [--chrome-extension ID]...
//         [--firefox-addon ID]... [--browser NAME]...
// Writes the manifest of each browser named, or of each browser found when
// none is named (on Windows: of every browser, which cannot be found
// reliably), for the host at PATH (default: zq_ext_chrome, or
// zq_ext_chrome.exe, beside the setup program) and the IDs given (default:
// the defaults file). Prints one line per browser on stdout. Returns 0 when
// every manifest was written, 2 for bad usage, 1 when nothing could be done;
// then nothing was written.
int RunInstallCommand(SetupSystem& system, const std::vector<std::string>& arguments);

// uninstall [--system] [--browser NAME]...
// Removes the manifests that install wrote (recognised by their exact text)
// from the folders of the browsers named, or of every browser, and the
// folders that this leaves empty. Files that install did not write stay.
// On Windows: the registry values naming such a manifest (or a missing
// file) and the keys this leaves empty, and each manifest once no key in
// any view names it.
// Returns 0 when nothing that install wrote is left, 2 for bad usage, 1 when
// a file could not be removed.
int RunUninstallCommand(SetupSystem& system, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_INSTALL_COMMAND_H_
