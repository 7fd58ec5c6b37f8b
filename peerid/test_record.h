// Peer ID records for the tests, written out by hand so that the tests do
// not lean on the writer they check.
#ifndef ZQ_PEERID_TEST_RECORD_H_
#define ZQ_PEERID_TEST_RECORD_H_

#include <cstdint>
#include <string>

#include "peerid/fuzzy_codec.h"
#include "peerid/hex_codec.h"

namespace zq {

// The bencoded text of a record: keys in byte order, values as strings.
inline std::string RecordText(const std::string& serial, const std::string& mac, const std::string& hash) {
  const auto field = [](const std::string& key, const std::string& value) {
    return std::to_string(key.size()) + ":" + key + std::to_string(value.size()) + ":" + value;
  };
  return "d" + field("hash", hash) + field("mac", mac) + field("serial", serial) + "e";
}

// A record's store text scrambled from another seed than the store's.
inline std::string EncodedWithSeed(std::string plain, uint32_t seed) {
  uint32_t counter = 0;
  FuzzyEncode(plain.data(), plain.size(), seed, counter);
  return HexEncode(plain);
}

}  // namespace zq

#endif  // ZQ_PEERID_TEST_RECORD_H_
