// Every operating-system facility the host uses, built once at start-up and
// passed down. The logic above this layer reaches the system only through it.
#ifndef ZQ_PLATFORM_PLATFORM_H_
#define ZQ_PLATFORM_PLATFORM_H_

#include <memory>

#include "platform/automation.h"
#include "platform/files.h"
#include "platform/folder_maker.h"
#include "platform/hardware_queries.h"
#include "platform/http_client.h"
#include "platform/key_state.h"
#include "platform/known_folders.h"
#include "platform/launcher.h"
#include "platform/main_window.h"
#include "platform/process_info.h"
#include "platform/profile_codec.h"
#include "platform/random_source.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace zq {

struct Platform {
  Files& files;
  KnownFolders& folders;
  KeyState& keys;
  Registry& registry;
  Automation& automation;
  ProcessInfo& processes;
  SystemInfo& system;
  // Shared: a statistics request may still run after the rest is gone.
  std::shared_ptr<HttpClient> http;
  Launcher& launcher;
  HardwareQueries& hardware;
  RandomSource& random;
  FolderMaker& folder_maker;
  ProfileCodec& profile_codec;
};

// The real facilities of this machine, owned by whoever made them.
class SystemPlatform {
 public:
  virtual ~SystemPlatform() = default;
  virtual Platform& platform() = 0;

  // Readies the calling thread, the main one, for COM and windows until the
  // returned object goes: a single-threaded apartment on Windows, nothing
  // elsewhere. Whether that worked is not examined.
  virtual std::unique_ptr<MainThreadScope> SetUpMainThread() = 0;

  // The hidden main window of this platform; no window exists before its
  // Create.
  virtual std::unique_ptr<MainWindow> MakeMainWindow() = 0;
};

// Built by the platform layer the executable is linked with.
std::unique_ptr<SystemPlatform> MakeSystemPlatform();

}  // namespace zq

#endif  // ZQ_PLATFORM_PLATFORM_H_
