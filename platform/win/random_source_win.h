#ifndef ZQ_PLATFORM_WIN_RANDOM_SOURCE_WIN_H_
#define ZQ_PLATFORM_WIN_RANDOM_SOURCE_WIN_H_

#include "platform/random_source.h"

namespace zq {

// The system's cryptographic generator (rand_s).
class WinRandomSource : public RandomSource {
 public:
  uint32_t Draw() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_RANDOM_SOURCE_WIN_H_
