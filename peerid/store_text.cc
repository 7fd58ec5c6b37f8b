/*
 * Store text is the record scrambled by the fuzzy codec from kStoreSeed with a zero counter, then
 * hex-encoded. Decoding runs the same two steps in reverse order.
 */
#include "peerid/store_text.h"

#include <cstdint>

#include "peerid/fuzzy_codec.h"
#include "peerid/hex_codec.h"

namespace zq {

std::string EncodeStoreText(std::string plain) {
  // Both directions must start from this same seed and counter, or the record does not come back.
  uint32_t state = kStoreSeed;
  uint32_t counter = 0;
  FuzzyEncode(plain.data(), plain.size(), state, counter);
  return HexEncode(plain);
}

std::string DecodeStoreText(std::string_view text) {
  std::string bytes = HexDecode(text);
  uint32_t state = kStoreSeed;
  uint32_t counter = 0;
  FuzzyDecode(bytes.data(), bytes.size(), state, counter);
  return bytes;
}

}  // namespace zq
