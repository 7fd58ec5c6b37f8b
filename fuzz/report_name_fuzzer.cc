// The crash reporter's report names. A name is recognised exactly when it
// follows the grammar; every stem formatted from a real time is recognised
// as a report name with that stem; names sort by time; a name cut by a
// small buffer is the start of the whole one.
// Input: prefix NUL name NUL numbers: two times in seconds since 1970 (8
// bytes each), a process ID (8), an attempt (4) and a buffer capacity (1),
// missing bytes being zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bug_handler/civil_time.h"
#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"
#include "fuzz/fuzz_input.h"

namespace zq {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The grammar written out a second way: prefix "-" 8 digits "-" 6 digits
// "-" digits, optionally "-" digits, then ".txt" or ".dmp".
ReportFile Expected(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size() + 4 || name.substr(0, prefix.size()) != prefix) return ReportFile::kNone;
  const std::string_view extension = name.substr(name.size() - 4);
  const ReportFile kind = extension == ".txt" ? ReportFile::kText
                          : extension == ".dmp" ? ReportFile::kDump
                                                : ReportFile::kNone;
  std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (rest.size() < 17 || rest[0] != '-' || !AllDigits(rest.substr(1, 8)) || rest[9] != '-' ||
      !AllDigits(rest.substr(10, 6)) || rest[16] != '-') {
    return ReportFile::kNone;
  }
  rest.remove_prefix(17);
  const size_t dash = rest.find('-');
  if (!AllDigits(rest.substr(0, dash))) return ReportFile::kNone;
  if (dash != std::string_view::npos && !AllDigits(rest.substr(dash + 1))) return ReportFile::kNone;
  return kind;
}

void CheckRecognised(const std::string& name, const std::string& prefix) {
  size_t stem_length = 12345;
  const ReportFile kind = ReportFileOf(name.c_str(), prefix.c_str(), &stem_length);
  Require(kind == Expected(name, prefix), "a name is a report file exactly when it follows the grammar");
  Require(IsReportName(name.c_str(), prefix.c_str()) == (kind == ReportFile::kText), "a report name is a text report");
  Require(kind == ReportFile::kNone ? stem_length == 12345 : stem_length == name.size() - 4,
          "the stem is the name without its extension");
}

struct Numbers {
  int64_t first_time = 0, second_time = 0;
  uint64_t pid = 0;
  uint32_t attempt = 0;
  uint8_t capacity = 0;
};

Numbers NumbersOf(std::string_view bytes) {
  unsigned char raw[29] = {};
  if (!bytes.empty()) std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof raw));
  Numbers numbers;
  std::memcpy(&numbers.first_time, raw, 8);
  std::memcpy(&numbers.second_time, raw + 8, 8);
  std::memcpy(&numbers.pid, raw + 16, 8);
  std::memcpy(&numbers.attempt, raw + 24, 4);
  numbers.capacity = raw[28];
  return numbers;
}

std::string Stem(const std::string& prefix, const CivilTime& time, uint64_t pid, unsigned attempt) {
  std::vector<char> buffer(prefix.size() + 64);
  FixedText stem(buffer.data(), buffer.size());
  Require(FormatReportStem(stem, prefix.c_str(), time, pid, attempt), "a stem fits a buffer with room for it");
  Require(stem.size() == std::strlen(stem.c_str()), "a stem is one C string");
  return stem.c_str();
}

void CheckFormatted(const std::string& prefix, const Numbers& numbers) {
  const CivilTime time = CivilTimeFromUnix(numbers.first_time);
  const std::string stem = Stem(prefix, time, numbers.pid, numbers.attempt);
  size_t stem_length = 0;
  Require(ReportFileOf((stem + ".txt").c_str(), prefix.c_str(), &stem_length) == ReportFile::kText &&
              stem_length == stem.size(),
          "a formatted stem with .txt is a text report with that stem");
  Require(ReportFileOf((stem + ".dmp").c_str(), prefix.c_str()) == ReportFile::kDump,
          "a formatted stem with .dmp is a dump");
  Require(ReportFileOf(stem.c_str(), prefix.c_str()) == ReportFile::kNone, "a stem alone is no report file");

  std::vector<char> buffer(prefix.size() + 64);
  FixedText name(buffer.data(), buffer.size());
  Require(FormatReportName(name, prefix.c_str(), time, numbers.pid, numbers.attempt) && name.c_str() == stem + ".txt",
          "a report name is its stem and .txt");

  // A buffer too small keeps the start of the name and says it was cut.
  const size_t capacity = size_t{numbers.capacity} % (stem.size() + 6) + 1;
  std::vector<char> small_buffer(capacity);
  FixedText small(small_buffer.data(), capacity);
  const bool fits = FormatReportName(small, prefix.c_str(), time, numbers.pid, numbers.attempt);
  Require(fits == (stem.size() + 4 < capacity), "a name fits exactly when there is room for it and its NUL");
  Require(std::string(small.c_str()) == (stem + ".txt").substr(0, capacity - 1), "a cut name is the start of the name");

  // Names of one prefix sort by time, whatever their process and attempt.
  const CivilTime later = CivilTimeFromUnix(numbers.second_time);
  const auto in_range = [](const CivilTime& t) { return t.year >= 0 && t.year <= 9999; };
  if (in_range(time) && in_range(later) && numbers.first_time < numbers.second_time) {
    const std::string earlier_name = stem + ".txt";
    const std::string later_name = Stem(prefix, later, numbers.pid ^ 0x5555, numbers.attempt / 2) + ".txt";
    Require(earlier_name < later_name, "names of one prefix sort by time");
  }
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = SplitFields(InputText(data, size), 3);
  const std::string prefix(fields[0]), name(fields[1]);
  CheckRecognised(name, prefix);
  CheckFormatted(prefix, NumbersOf(fields[2]));
  return 0;
}
