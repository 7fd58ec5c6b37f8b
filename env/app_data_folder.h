// The per-user application-data folder the shared paths are built on.
#ifndef ZQ_ENV_APP_DATA_FOLDER_H_
#define ZQ_ENV_APP_DATA_FOLDER_H_

#include <string>

#include "platform/platform.h"

namespace zq {

// Fills `path` with the folder, or leaves it empty when the environment names
// none or it does not fit kMaxPath units. Always returns true.
bool GetLocalLowAppDataPath(Platform& platform, std::u16string& path);

}  // namespace zq

#endif  // ZQ_ENV_APP_DATA_FOLDER_H_
