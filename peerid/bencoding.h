// The bencoded text form of a bencoding::var:
//   integer     "i" decimal "e"         i-42e
//   string      length ":" bytes        3:abc
//   list        "l" elements "e"        l1:ai1ee
//   dictionary  "d" key value ... "e"   d1:a1:xe   (keys in byte order)
//   none        nothing at all
#ifndef ZQ_PEERID_BENCODING_H_
#define ZQ_PEERID_BENCODING_H_

#include <cstddef>
#include <iosfwd>

#include "peerid/bencoding_var.h"

namespace zq {

// BencodeRead refuses more lists and dictionaries than this inside one
// another, so hostile input cannot exhaust the stack.
constexpr size_t kMaxBencodeDepth = 256;

// Writes the text of `value` unformatted, whatever the stream's flags. A none
// value writes nothing: a none element of a list leaves no trace, and neither
// does a dictionary entry whose value is none, key included. Returns `out`.
std::ostream& BencodeWrite(std::ostream& out, const bencoding::var& value);

// Reads one value into `value` and returns `in`. Malformed text, a short
// input or nesting beyond kMaxBencodeDepth sets the stream's fail state; the
// elements and entries read before the failure stay in `value`. Between
// tokens white space is skipped; numbers are decimal whatever the stream's
// flags (which are restored), with an optional sign and leading zeros.
// Of two equal keys the first wins. A declared length is read in bounded
// pieces, so a length beyond the input never costs memory it does not back.
// Does not throw for malformed text unless the stream's exception mask asks.
std::istream& BencodeRead(std::istream& in, bencoding::var& value);

}  // namespace zq

#endif  // ZQ_PEERID_BENCODING_H_
