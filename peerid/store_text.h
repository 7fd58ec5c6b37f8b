// The text a peer store holds for a record: the record's bytes scrambled
// from the store seed, then written as hex.
#ifndef ZQ_PEERID_STORE_TEXT_H_
#define ZQ_PEERID_STORE_TEXT_H_

#include <string>
#include <string_view>

namespace zq {

std::string EncodeStoreText(std::string plain);

// The record's bytes; empty when `text` holds no hex pair.
std::string DecodeStoreText(std::string_view text);

}  // namespace zq

#endif  // ZQ_PEERID_STORE_TEXT_H_
