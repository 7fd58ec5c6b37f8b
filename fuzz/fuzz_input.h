// Helpers of the fuzz targets: inputs cut into fields, and properties that
// end the run with a finding when they fail.
#ifndef ZQ_FUZZ_FUZZ_INPUT_H_
#define ZQ_FUZZ_FUZZ_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

// The input as text.
inline std::string_view InputText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Up to `count` fields separated by NUL bytes; the last takes the rest, NUL
// bytes included, and missing ones are empty. Seeds stay readable this way.
inline std::vector<std::string_view> SplitFields(std::string_view input, size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const size_t end = input.find('\0');
    if (end == std::string_view::npos) break;
    fields.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  fields.push_back(input);
  fields.resize(count);
  return fields;
}

// Every field separated by NUL bytes, however many; none for no input.
inline std::vector<std::string_view> AllFields(std::string_view input) {
  std::vector<std::string_view> fields;
  if (input.empty()) return fields;
  for (size_t end; (end = input.find('\0')) != std::string_view::npos; input.remove_prefix(end + 1)) {
    fields.push_back(input.substr(0, end));
  }
  fields.push_back(input);
  return fields;
}

// A property of the code under test: when it does not hold, the run ends
// with a finding that names it.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace zq

#endif  // ZQ_FUZZ_FUZZ_INPUT_H_
