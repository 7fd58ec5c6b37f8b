// The Control keys, read from a real X server (Xvfb) while xdotool holds
// one down.
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/host_process.h"

extern char** environ;

namespace zq {
namespace {

// The keymap of an X server, asked through a connection of the test's own.
// Xlib is loaded at run time: this test program is not linked with it, and
// the macros of its header clash with the test framework's names.
class ServerKeymap {
 public:
  explicit ServerKeymap(const std::string& display) {
    xlib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib_ == nullptr) return;
    // Xlib's own signatures, with Display* as void*.
    const auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(xlib_, "XOpenDisplay"));
    keycode_of_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(xlib_, "XKeysymToKeycode"));
    query_keymap_ = reinterpret_cast<int (*)(void*, char*)>(dlsym(xlib_, "XQueryKeymap"));
    close_display_ = reinterpret_cast<int (*)(void*)>(dlsym(xlib_, "XCloseDisplay"));
    if (!open_display || !keycode_of_ || !query_keymap_ || !close_display_) return;
    // Like xdotool's, a connection now and then fails: it is tried again.
    for (int attempt = 0; attempt < 100 && server_ == nullptr; ++attempt) {
      server_ = open_display(display.c_str());
      if (server_ == nullptr) usleep(50000);
    }
  }
  ~ServerKeymap() {
    if (server_ != nullptr) close_display_(server_);
    if (xlib_ != nullptr) dlclose(xlib_);
  }
  ServerKeymap(const ServerKeymap&) = delete;
  ServerKeymap& operator=(const ServerKeymap&) = delete;

  // False when Xlib cannot be loaded or the server cannot be reached.
  bool open() const { return server_ != nullptr; }

  // Whether the server has `keysym` down now.
  bool IsDown(unsigned long keysym) const {
    if (server_ == nullptr) return false;
    const unsigned char code = keycode_of_(server_, keysym);
    if (code == 0) return false;
    char keymap[32] = {};
    query_keymap_(server_, keymap);
    return (keymap[code / 8] & (1 << (code % 8))) != 0;
  }

 private:
  void* xlib_ = nullptr;
  void* server_ = nullptr;
  unsigned char (*keycode_of_)(void*, unsigned long) = nullptr;
  int (*query_keymap_)(void*, char*) = nullptr;
  int (*close_display_)(void*) = nullptr;
};

// An Xvfb server on a display it picks itself; stopped when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>(fd.c_str()),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    close(ready[1]);
    char number[16] = {};
    size_t got = 0;
    while (pid_ > 0 && got < sizeof number - 1) {
      const ssize_t n = read(ready[0], number + got, sizeof number - 1 - got);
      if (n <= 0 || number[got + n - 1] == '\n') {
        got += n > 0 ? n : 0;
        break;
      }
      got += n;
    }
    close(ready[0]);
    if (got == 0) return;
    name_ = ":" + std::string(number, got - (number[got - 1] == '\n'));
    // The server names its display a moment before it takes connections.
    const std::string probe = "DISPLAY=" + name_ + " xdotool getmouselocation >/dev/null 2>&1";
    for (int i = 0; i < 100 && std::system(probe.c_str()) != 0; ++i) usleep(50000);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return name_; }

  // The server lets a key go when the client holding it disconnects, so an
  // xdotool process holds the key until it is killed. The key is held once
  // the server's keymap says so; xdotool now and then fails to connect and
  // exits at once, and is then started again.
  pid_t HoldKey(const std::string& key, unsigned long keysym) const {
    const ServerKeymap keymap(name_);
    if (!keymap.open()) return -1;
    const std::string display = "DISPLAY=" + name_;
    char* argv[] = {const_cast<char*>("xdotool"), const_cast<char*>("keydown"), const_cast<char*>(key.c_str()),
                    const_cast<char*>("sleep"), const_cast<char*>("120"), nullptr};
    char* envp[] = {const_cast<char*>(display.c_str()), nullptr};
    for (int attempt = 0; attempt < 20; ++attempt) {
      pid_t holder = -1;
      if (posix_spawnp(&holder, "xdotool", nullptr, nullptr, argv, envp) != 0) return -1;
      // Bounded, so that a server that never reports the key fails the
      // test instead of hanging it.
      for (int poll = 0; poll < 600; ++poll) {
        if (keymap.IsDown(keysym)) return holder;
        if (waitpid(holder, nullptr, WNOHANG) == holder) {
          holder = -1;
          break;
        }
        usleep(50000);
      }
      if (holder > 0) {
        Release(holder);
        return -1;
      }
    }
    return -1;
  }
  static void Release(pid_t holder) {
    if (holder <= 0) return;
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class KeyStateTest : public testing::Test {
 protected:
  KeyStateTest() { tree_.CreateBho(); }

  // Asks until the answer is `expected` or five seconds have passed: the
  // key reaches the server a little after xdotool starts or ends.
  std::string MonitoringBecomes(Host& host, const std::string& expected) {
    std::string state;
    for (int i = 0; i < 100 && (state = Monitoring(host)) != expected; ++i) usleep(50000);
    return state;
  }

  // "on" or "off" when both commands agree.
  std::string Monitoring(Host& host) {
    const std::string moniter = host.Ask(R"({"funcName":"IsMoniterURL","paramters":["http://x/a.zip",""]})");
    const std::string protocol = host.Ask(R"({"funcName":"GetIsMonitorProtocol","paramters":["MonitorIE"]})");
    const bool on = moniter.find(R"("result":[{"retVal":true}])") != std::string::npos;
    const bool protocol_on = protocol.find(R"({"value":true})") != std::string::npos;
    if (on != protocol_on) return "mixed:\n" + moniter + "\n" + protocol;
    return on ? "on" : "off";
  }

  HostTree tree_;
};

TEST_F(KeyStateTest, HeldControlKeySuspendsMonitoring) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Host host(tree_, {"DISPLAY=" + display.name()});
  EXPECT_EQ(Monitoring(host), "on");
  const struct {
    const char* name;
    unsigned long keysym;
  } controls[] = {{"Control_L", XK_Control_L}, {"Control_R", XK_Control_R}};
  for (const auto& control : controls) {
    const char* key = control.name;
    const pid_t holder = display.HoldKey(key, control.keysym);
    ASSERT_GT(holder, 0) << key << " never reached the server";
    EXPECT_EQ(MonitoringBecomes(host, "off"), "off") << key;
    WriteFile(tree_.bho() + "/config.ini", "[Monitor]\nShortcutMonitor=0\n");
    EXPECT_EQ(Monitoring(host), "on") << key << " with ShortcutMonitor 0";
    WriteFile(tree_.bho() + "/config.ini", "[Monitor]\nShortcutMonitor=1\n");
    EXPECT_EQ(MonitoringBecomes(host, "off"), "off") << key;
    VirtualDisplay::Release(holder);
    EXPECT_EQ(MonitoringBecomes(host, "on"), "on") << key << " released";
  }
  const pid_t shift = display.HoldKey("Shift_L", XK_Shift_L);
  ASSERT_GT(shift, 0) << "Shift_L never reached the server";
  EXPECT_EQ(Monitoring(host), "on") << "only Control counts";
  VirtualDisplay::Release(shift);
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(KeyStateTest, WithoutADisplayNoKeyIsHeld) {
  for (const char* display : {"DISPLAY=", "DISPLAY=:4711", "DISPLAY=unix:/nonexistent"}) {
    Host host(tree_, {display});
    EXPECT_EQ(Monitoring(host), "on") << display;
    EXPECT_EQ(host.Finish(), 1);
  }
}

}  // namespace
}  // namespace zq
