// Unpredictable numbers, different in every process and at every call.
#ifndef ZQ_PLATFORM_RANDOM_SOURCE_H_
#define ZQ_PLATFORM_RANDOM_SOURCE_H_

#include <cstdint>

namespace zq {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // A 32-bit value, uniformly distributed. Never fails. Thread-safe.
  virtual uint32_t Draw() = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_RANDOM_SOURCE_H_
