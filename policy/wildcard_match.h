// The download manager's pattern matcher.
#ifndef ZQ_POLICY_WILDCARD_MATCH_H_
#define ZQ_POLICY_WILDCARD_MATCH_H_

#include <string_view>

namespace zq {

// Compares the whole text with the whole pattern, case-sensitively. "?"
// stands for one character. "*" stands for a run of characters that ends,
// without ever going back, at the first place where the next text character
// equals the pattern character after the "*": so inside a pattern it takes
// at least one character, at the end it takes the rest (even an empty rest),
// and the character after it is always literal. Patterns stored by the
// download manager rely on exactly these matches.
bool WildcardMatch(std::u16string_view text, std::u16string_view pattern);

}  // namespace zq

#endif  // ZQ_POLICY_WILDCARD_MATCH_H_
