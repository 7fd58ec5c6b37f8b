// Every operating-system facility the host uses, built once at start-up and
// passed down. The logic above this layer reaches the system only through it.
#ifndef ZQ_PLATFORM_PLATFORM_H_
#define ZQ_PLATFORM_PLATFORM_H_

#include "platform/automation.h"
#include "platform/files.h"
#include "platform/key_state.h"
#include "platform/known_folders.h"
#include "platform/registry.h"

namespace zq {

struct Platform {
  Files& files;
  KnownFolders& folders;
  KeyState& keys;
  Registry& registry;
  Automation& automation;
};

// The real facilities of this machine; lives until process exit.
Platform& LinuxPlatform();

}  // namespace zq

#endif  // ZQ_PLATFORM_PLATFORM_H_
