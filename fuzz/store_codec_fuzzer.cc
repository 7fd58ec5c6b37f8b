// The store codec's layers: the bencode reader, the hex and fuzzy codecs
// and the store text on top of them, each decoded, encoded and decoded
// again. Input: any bytes; the first eight and the ninth also choose the
// fuzzy codec's state, counter and a split point.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "peerid/bencoding.h"
#include "peerid/fuzzy_codec.h"
#include "peerid/hex_codec.h"
#include "peerid/store_text.h"

namespace zq {
namespace {

std::string Encoded(const bencoding::var& value) {
  std::ostringstream out;
  BencodeWrite(out, value);
  return out.str();
}

// What the reader makes of any text writes as a text that reads back
// whole, to the same value.
void CheckBencode(std::string_view input) {
  std::istringstream in{std::string(input)};
  bencoding::var value;
  BencodeRead(in, value);
  const std::string text = Encoded(value);
  if (text.empty()) return;  // none writes nothing
  std::istringstream again(text);
  bencoding::var reread;
  BencodeRead(again, reread);
  Require(!again.fail(), "written bencode reads without failure");
  Require(again.peek() == std::char_traits<char>::eof(), "written bencode is read to its end");
  Require(Encoded(reread) == text, "written bencode reads back to the same value");
}

void CheckHex(std::string_view input) {
  const std::string hex = HexEncode(input);
  Require(hex.size() == 2 * input.size(), "two hex digits a byte");
  Require(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos, "upper-case hex digits only");
  Require(HexDecode(hex) == input, "hex decodes to what was encoded");
  const std::string bytes = HexDecode(input);
  if (!bytes.empty()) Require(HexDecode(HexEncode(bytes)) == bytes, "decoded hex encodes and decodes again");
}

void CheckFuzzy(std::string_view input) {
  uint32_t state = 0, counter = 0;
  if (input.size() >= 8) std::memcpy(&state, input.data(), 4), std::memcpy(&counter, input.data() + 4, 4);
  const size_t split = input.empty() ? 0 : static_cast<uint8_t>(input[input.size() / 2]) % (input.size() + 1);
  std::string whole(input);
  uint32_t s = state, c = counter;
  FuzzyEncode(whole.data(), whole.size(), s, c);
  std::string pieces(input);
  s = state, c = counter;
  FuzzyEncode(pieces.data(), split, s, c);
  FuzzyEncode(pieces.data() + split, pieces.size() - split, s, c);
  Require(pieces == whole, "encoding in pieces equals encoding whole");
  s = state, c = counter;
  FuzzyDecode(whole.data(), split, s, c);
  FuzzyDecode(whole.data() + split, whole.size() - split, s, c);
  Require(whole == input, "decoding from the same state gives the plain bytes");
}

void CheckStoreText(std::string_view input) {
  Require(DecodeStoreText(EncodeStoreText(std::string(input))) == input, "store text decodes to its record");
  const std::string record = DecodeStoreText(input);
  if (!record.empty()) Require(DecodeStoreText(EncodeStoreText(record)) == record, "a decoded record encodes back");
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::string_view input = InputText(data, size);
  CheckBencode(input);
  CheckHex(input);
  CheckFuzzy(input);
  CheckStoreText(input);
  return 0;
}
