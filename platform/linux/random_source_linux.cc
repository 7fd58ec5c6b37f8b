/*
 * Draw asks the kernel for four random bytes without blocking and retries only when a signal
 * interrupts the call. On any other failure, or a short result, it uses FallbackDraw, which mixes
 * the clock, the process ID and a call counter.
 */
#include "platform/linux/random_source_linux.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace zq {
namespace {

// splitmix64's finaliser: spreads every input bit over the whole result.
uint64_t Mix(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint32_t FallbackDraw() {
  // Counts calls across all threads. Two draws in the same clock tick still differ because the
  // counter differs.
  static std::atomic<uint64_t> calls{0};
  const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // The process ID is shifted into the high half, so processes reading the same clock value still
  // get different inputs; the cast keeps the low 32 bits of the mixed result.
  return static_cast<uint32_t>(Mix(now ^ (static_cast<uint64_t>(getpid()) << 32) ^ Mix(++calls)));
}

}  // namespace

uint32_t LinuxRandomSource::Draw() {
  uint32_t value = 0;
  ssize_t n;
  do {
    // GRND_NONBLOCK makes the call fail instead of waiting when the kernel's pool is not ready
    // yet.
    n = getrandom(&value, sizeof value, GRND_NONBLOCK);
  } while (n < 0 && errno == EINTR);
  // Any count other than four bytes, including -1, falls back.
  return n == static_cast<ssize_t>(sizeof value) ? value : FallbackDraw();
}

}  // namespace zq
