// libcurl and Xlib, opened by name when first needed: a library that cannot
// be loaded makes its facility fail, never the process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/linux/http_client_linux.h"
#include "platform/linux/key_state_linux.h"

namespace zq {
namespace {

TEST(OptionalLibrariesTest, WithoutLibcurlEveryRequestFails) {
  LinuxHttpClient http("libzq-no-such-curl.so.4");
  http.Prepare();
  const Status sent = http.Get("http://127.0.0.1:9/?a=1");
  EXPECT_FALSE(sent.ok());
  EXPECT_EQ(sent.message(), "GET http://127.0.0.1:9/: libzq-no-such-curl.so.4 cannot be loaded");
  EXPECT_FALSE(http.Get("http://127.0.0.1:9/?a=2").ok());
}

TEST(OptionalLibrariesTest, WithoutXlibNoKeyIsHeld) {
  const char* saved = getenv("DISPLAY");
  const std::string display = saved ? saved : "";
  setenv("DISPLAY", ":0", 1);
  LinuxKeyState keys("libzq-no-such-x11.so.6");
  EXPECT_FALSE(keys.IsControlKeyDown());
  EXPECT_FALSE(keys.IsControlKeyDown());
  if (saved) {
    setenv("DISPLAY", display.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace zq
