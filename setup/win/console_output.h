// The setup program's output on a Windows console. A console shows bytes in
// its own code page, so UTF-8 paths would come out garbled: to a console the
// text goes as UTF-16 through WriteConsoleW; to a pipe or a file it stays
// UTF-8, as a program reading it expects.
#ifndef ZQ_SETUP_WIN_CONSOLE_OUTPUT_H_
#define ZQ_SETUP_WIN_CONSOLE_OUTPUT_H_

#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace zq {

// A stream buffer that takes UTF-8 and hands whole characters, as UTF-16,
// to `write`. A character split across two writes is held until its last
// byte; bytes that are no UTF-8 come out as U+FFFD.
class Utf16Output : public std::streambuf {
 public:
  using Writer = std::function<void(std::wstring_view)>;
  explicit Utf16Output(Writer write) : write_(std::move(write)) {}
  ~Utf16Output() override;

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Writes out every whole character pending; `all` writes the rest too.
  void Drain(bool all);

  Writer write_;
  std::string pending_;
};

// Points std::cout and std::cerr at the console through Utf16Output when
// they lead to one; leaves them as they are otherwise.
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  struct Stream;
  std::unique_ptr<Stream> out_;
  std::unique_ptr<Stream> errors_;
};

}  // namespace zq

#endif  // ZQ_SETUP_WIN_CONSOLE_OUTPUT_H_
