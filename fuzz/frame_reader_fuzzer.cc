// The frame reader and the dispatcher on the in-memory platform, fed bytes
// as a browser (or anything else) might write them. Every reply must be one
// frame of well-formed UTF-8 JSON within the browser's limit, and every file
// the commands write must hold well-formed UTF-8.
#include <json/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "base/utf16.h"
#include "fuzz/fuzz_input.h"
#include "host/dispatcher.h"
#include "host/framing.h"
#include "host/host_context.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kBho[] = "/home/user/.local/share/Quorrel Network/Quorrel/BHO";

// Gives the input in pieces of at most 7 bytes, so that reads are short.
class InputSource : public ByteSource {
 public:
  explicit InputSource(std::string_view bytes) : rest_(bytes) {}
  size_t Read(char* buffer, size_t size) override {
    const size_t n = std::min({size, rest_.size(), size_t{7}});
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

class OutputSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { buffered_.append(bytes); }
  void Flush() override { written.append(buffered_), buffered_.clear(); }
  std::string written;

 private:
  std::string buffered_;
};

void CheckReplies(std::string_view written) {
  while (!written.empty()) {
    Require(written.size() >= 4, "a reply starts with a whole length");
    const uint32_t length = DecodeUint32LE(written.data());
    written.remove_prefix(4);
    Require(length <= kMaxReplyBytes, "a reply fits the browser's limit");
    Require(length <= written.size(), "a reply is as long as its length says");
    const std::string_view reply = written.substr(0, length);
    written.remove_prefix(length);
    Require(IsWellFormedUtf8(reply), "a reply is well-formed UTF-8");
    Json::Value value;
    Json::Reader reader(Json::Features::strictMode());
    Require(reader.parse(reply.data(), reply.data() + reply.size(), value, false), "a reply is strict JSON");
    Require(value.isObject() && value["result"].isArray() && value["result"][0]["retVal"].isBool(),
            "a reply carries a result with its retVal");
  }
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  MemoryPlatform memory;
  memory.files.AddFolder(kBho);
  InputSource in(InputText(data, size));
  OutputSink out;
  {
    HostContext host(memory.platform);
    CHostSettings settings(memory.platform);
    CommandContext context{host, settings};
    RunReadLoop(in, [&](std::string_view payload) {
      const DispatchResult result = DispatchRequest(payload, context);
      if (result.reply) SendReply(out, *result.reply);
      return result.stop_reading;
    });
  }
  CheckReplies(out.written);
  for (const auto& [path, content] : memory.files.contents()) {
    Require(IsWellFormedUtf8(content), "files are written in well-formed UTF-8");
  }
  return 0;
}
