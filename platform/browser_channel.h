// The two byte streams to and from the browser.
#ifndef ZQ_PLATFORM_BROWSER_CHANNEL_H_
#define ZQ_PLATFORM_BROWSER_CHANNEL_H_

#include <cstddef>
#include <memory>
#include <string_view>

namespace zq {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns how many, 0 only at end of input (a
  // read error counts as end of input).
  virtual size_t Read(char* buffer, size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Buffers bytes until Flush.
  virtual void Write(std::string_view bytes) = 0;
  // Writes out what was buffered. A failed write (the browser closed the
  // pipe) loses the bytes and is not reported: the conversation goes on.
  virtual void Flush() = 0;
};

struct BrowserChannel {
  ByteSource& in;
  ByteSink& out;
};

// The browser's pipes, held for the life of this object.
class BrowserPipes {
 public:
  virtual ~BrowserPipes() = default;
  virtual BrowserChannel channel() = 0;
};

// Takes the browser's pipes off the standard input and output onto handles
// of the host's own that no child inherits, points the standard output at
// the standard error and the standard input at the null device, and makes a
// write to a pipe whose reader is gone an error, never the end of the
// process. From then on nothing a library or a child prints can reach the
// browser's pipe. Call once, first thing at start-up.
std::unique_ptr<BrowserPipes> TakeBrowserChannel();

}  // namespace zq

#endif  // ZQ_PLATFORM_BROWSER_CHANNEL_H_
