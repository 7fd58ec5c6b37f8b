// The folder the download manager's browser integrations share.
#ifndef ZQ_POLICY_BHO_FOLDER_H_
#define ZQ_POLICY_BHO_FOLDER_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// The app-data folder + "Quorrel Network/Quorrel/BHO". Never created by the
// host. Empty when there is no app-data folder, the path would not fit, or
// a folder or link below the app-data folder on the way to it (or the
// folder such a link names) belongs to another user: that user would set
// the lists and switches, and read what the host writes. This user's own
// links are followed, and its own folders used whatever their mode.
std::u16string GetBhoFolder(Platform& platform);

// `name` inside the BHO folder; empty when there is no BHO folder, so that
// every file operation on it fails.
std::u16string GetBhoFilePath(Platform& platform, std::u16string_view name);

}  // namespace zq

#endif  // ZQ_POLICY_BHO_FOLDER_H_
