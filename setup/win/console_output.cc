#include "setup/win/console_output.h"

#include <windows.h>

#include <iostream>
#include <utility>

namespace zq {
namespace {

// The length of the longest prefix of `bytes` that ends at no cut
// character: an incomplete last sequence waits for its remaining bytes.
size_t WholeCharacters(std::string_view bytes) {
  const size_t size = bytes.size();
  // A sequence is at most 4 bytes: look back at most 3 for its lead.
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto unit = static_cast<unsigned char>(bytes[size - back]);
    if ((unit & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t length = unit >= 0xF0 ? 4 : unit >= 0xE0 ? 3 : unit >= 0xC0 ? 2 : 1;
    return length > back && unit >= 0xC0 && unit < 0xF8 ? size - back : size;
  }
  return size;
}

}  // namespace

Utf16Output::~Utf16Output() { Drain(true); }

Utf16Output::int_type Utf16Output::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  pending_.push_back(traits_type::to_char_type(byte));
  if (pending_.size() >= 4096) Drain(false);
  return byte;
}

std::streamsize Utf16Output::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<size_t>(count));
  Drain(false);
  return count;
}

int Utf16Output::sync() {
  Drain(false);
  return 0;
}

void Utf16Output::Drain(bool all) {
  const size_t whole = all ? pending_.size() : WholeCharacters(pending_);
  if (whole == 0) return;
  const int units = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
  std::wstring text(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), text.data(), units);
  pending_.erase(0, whole);
  write_(text);
}

struct ConsoleOutput::Stream {
  Stream(std::ostream& target, HANDLE console)
      : stream(target),
        buffer([console](std::wstring_view text) {
          DWORD written = 0;
          WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        }),
        original(target.rdbuf(&buffer)) {}
  ~Stream() {
    stream.flush();
    stream.rdbuf(original);
  }
  std::ostream& stream;
  Utf16Output buffer;
  std::streambuf* original;
};

namespace {

// The console behind a standard handle, or null when it leads elsewhere.
HANDLE ConsoleOf(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
  const HANDLE out = ConsoleOf(STD_OUTPUT_HANDLE);
  const HANDLE errors = ConsoleOf(STD_ERROR_HANDLE);
  if (out != nullptr) out_ = std::make_unique<Stream>(std::cout, out);
  if (errors != nullptr) errors_ = std::make_unique<Stream>(std::cerr, errors);
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace zq
