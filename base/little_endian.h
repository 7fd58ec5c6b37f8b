// The 4-byte little-endian length that starts every native messaging frame.
#ifndef ZQ_BASE_LITTLE_ENDIAN_H_
#define ZQ_BASE_LITTLE_ENDIAN_H_

#include <cstdint>
#include <string>

namespace zq {

// The largest frame a browser accepts from a host; a longer one closes the
// port.
inline constexpr uint32_t kBrowserFrameLimit = 1024 * 1024;

inline uint32_t DecodeUint32LE(const char bytes[4]) {
  const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

inline std::string EncodeUint32LE(uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

}  // namespace zq

#endif  // ZQ_BASE_LITTLE_ENDIAN_H_
