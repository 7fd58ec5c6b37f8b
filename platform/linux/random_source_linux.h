#ifndef ZQ_PLATFORM_LINUX_RANDOM_SOURCE_LINUX_H_
#define ZQ_PLATFORM_LINUX_RANDOM_SOURCE_LINUX_H_

#include "platform/random_source.h"

namespace zq {

// The kernel's random numbers (getrandom(2), never blocking); should the
// kernel have none yet, a mix of the clock and the process ID.
class LinuxRandomSource : public RandomSource {
 public:
  uint32_t Draw() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_RANDOM_SOURCE_LINUX_H_
