// The host's files under faults: many hosts writing at once, hosts killed in
// the middle of their writes, and a disk that fills up during one.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame_client.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Request(const std::string& name, const std::string& arguments_json = "") {
  std::string request = R"({"funcName":")" + name + "\"";
  if (!arguments_json.empty()) request += R"(,"paramters":[)" + arguments_json + "]";
  return request + "}";
}

bool Succeeded(const std::string& reply) { return reply.find(R"("result":[{"retVal":true})") != std::string::npos; }

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < content.size();) {
    const size_t end = content.find('\n', at);
    lines.push_back(content.substr(at, end - at));
    at = end == std::string::npos ? content.size() : end + 1;
  }
  return lines;
}

// An INI file as the host writes it: each line a section, a key or blank.
// Nullopt when a line is anything else, as in a torn file.
using Ini = std::map<std::string, std::map<std::string, std::string>>;
std::optional<Ini> ParseIni(const std::string& content) {
  Ini ini;
  std::string section;
  for (const std::string& line : Lines(content)) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0) {
      ini[section].emplace(line.substr(0, equals), line.substr(equals + 1));
    } else {
      return std::nullopt;
    }
  }
  return ini;
}

// The temporary files of rewrites left in `folder`.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
  }
  return names;
}

class FaultsTest : public testing::Test {
 protected:
  FaultsTest() { tree_.CreateBho(); }
  std::string Path(const std::string& name) const { return tree_.bho() + "/" + name; }
  std::string Content(const std::string& name) const { return ReadFile(Path(name)).value_or("(none)"); }

  HostTree tree_;
};

// Eight hosts at once, as a browser with many windows starts them, each
// adding to and removing from both lists, setting both switches and writing
// the shared INI keys: no update is lost and every file stays whole.
TEST_F(FaultsTest, EightHostsWritingAtOnceLoseNoUpdate) {
  constexpr int kHosts = 8;
  constexpr int kRounds = 24;
  const char* const kFilters[] = {"MonitorDomain", "FilterDomain", "MonitorFileExt"};
  WriteFile(Path("BlackListWebsites"), "seed\n");
  WriteFile(Path("config.ini"), "[Other]\nKeep=1\n");
  WriteFile(Path("VelmorBhoFileterConfig.ini"), "[Monitor]\nDownPatternCount=0\n");

  const auto entry = [](const char* kind, int host, int round) {
    return std::string(kind) + std::to_string(host) + "-" + std::to_string(round);
  };
  std::vector<std::thread> drivers;
  for (int h = 0; h < kHosts; ++h) {
    drivers.emplace_back([&, h] {
      Host host(tree_);
      for (int i = 0; i < kRounds; ++i) {
        EXPECT_TRUE(Succeeded(host.Ask(Request("AddBlackListWebsite", Quoted(entry("w", h, i))))));
        EXPECT_TRUE(Succeeded(host.Ask(Request("AddBlackListPage", Quoted(entry("p", h, i))))));
        if (i % 4 == 3) {
          EXPECT_TRUE(Succeeded(host.Ask(Request("RemoveBlackListWebsite", Quoted(entry("w", h, i - 1))))));
        }
        const std::string filter = kFilters[h % 3];
        EXPECT_TRUE(Succeeded(host.Ask(Request("SetFilters", Quoted(filter) + "," + Quoted(entry("v", h, i))))));
        host.ExpectNoReply(Request("SetPluginEnabled", i % 2 ? "false" : "true"));
        host.ExpectNoReply(Request("SetMoniterDynamicLinks", i % 2 ? "true" : "false"));
        host.Ask(Request("IsDownloadURL", R"("http://x.example/a.zip","","")"));  // reads, writing defaults
      }
      EXPECT_EQ(host.Finish(), 1);
    });
  }
  for (std::thread& driver : drivers) driver.join();

  std::multiset<std::string> websites{"seed"}, pages;
  std::set<std::string> last_values[3];
  for (int h = 0; h < kHosts; ++h) {
    for (int i = 0; i < kRounds; ++i) {
      if (i % 4 != 2) websites.insert(entry("w", h, i));
      pages.insert(entry("p", h, i));
    }
    last_values[h % 3].insert(entry("v", h, kRounds - 1));
  }
  const std::vector<std::string> website_lines = Lines(Content("BlackListWebsites"));
  const std::vector<std::string> page_lines = Lines(Content("BlackListPages"));
  EXPECT_EQ(std::multiset<std::string>(website_lines.begin(), website_lines.end()), websites);
  EXPECT_EQ(std::multiset<std::string>(page_lines.begin(), page_lines.end()), pages);

  const std::optional<Ini> config = ParseIni(Content("config.ini"));
  const std::optional<Ini> filter = ParseIni(Content("VelmorBhoFileterConfig.ini"));
  ASSERT_TRUE(config && filter) << Content("config.ini") << Content("VelmorBhoFileterConfig.ini");
  EXPECT_EQ(config->at("Other").at("Keep"), "1");
  EXPECT_EQ(last_values[0].count(config->at("Monitor").at("FilterSitesForUI")), 1u) << "the last write of a host";
  EXPECT_EQ(last_values[2].count(config->at("Monitor").at("ExtendNames")), 1u);
  EXPECT_EQ(filter->at("Monitor").at("DownPatternCount"), "0");
  EXPECT_EQ(last_values[1].count(filter->at("Monitor").at("FilterSitesForUI")), 1u);
  // Every host's last round wrote the same switches.
  EXPECT_EQ(Content("ChromeCfg"), (kRounds - 1) % 2 ? "0" : "1");
  EXPECT_EQ(Content("ChromeMoniterCfg"), (kRounds - 1) % 2 ? "1" : "0");
  EXPECT_EQ(Leftovers(tree_.bho()), std::vector<std::string>{});
}

// A host killed at any moment of its writes leaves each file with its old
// content or its new one, never a mix, and nothing behind for good.
TEST_F(FaultsTest, HostsKilledDuringWritesLeaveWholeFiles) {
  constexpr int kKills = 200;
  constexpr int kWrites = 8;
  WriteFile(Path("BlackListPages"), "");
  WriteFile(Path("config.ini"), "[Monitor]\nExtendNames=start\n[Other]\nKeep=1\n");
  const auto batch = [&](int round) {
    std::string frames;
    const auto frame = [&](const std::string& payload) { frames += EncodeFrame(payload); };
    for (int j = 0; j < kWrites; ++j) {
      const std::string id = std::to_string(round) + "-" + std::to_string(j);
      frame(Request("AddBlackListPage", Quoted("page" + id)));
      frame(Request("SetFilters", R"("MonitorFileExt",)" + Quoted("ext" + id)));
      frame(Request("SetPluginEnabled", j % 2 ? "false" : "true"));
    }
    return frames;
  };

  // How long a whole batch takes from the host's start: the kills fall
  // anywhere in that span.
  const auto start = std::chrono::steady_clock::now();
  {
    Host host(tree_);
    host.SendRaw(batch(-1));
    for (int j = 0; j < 2 * kWrites; ++j) EXPECT_NE(host.NextReply().front(), '(');
    EXPECT_EQ(host.Finish(), 1);
  }
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20251213);
  std::uniform_int_distribution<long> moment(0, span.count());

  std::string pages = Content("BlackListPages");
  std::string extension = "ext-1-" + std::to_string(kWrites - 1);
  int cut_in_the_middle = 0;
  for (int round = 0; round < kKills; ++round) {
    {
      Host host(tree_);
      host.SendRaw(batch(round));
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      kill(static_cast<pid_t>(host.pid()), SIGKILL);
      EXPECT_EQ(host.Wait(Host::kReplyTimeoutMs), 128 + SIGKILL);
    }
    // The pages: the old list and the first `added` entries of this round.
    const std::string now = Content("BlackListPages");
    int added = 0;
    std::string expected = pages;
    while (now != expected && added < kWrites) {
      expected += "page" + std::to_string(round) + "-" + std::to_string(added++) + "\n";
    }
    ASSERT_EQ(now, expected) << "round " << round << ": neither the old list nor a newer one";
    cut_in_the_middle += added > 0 && added < kWrites;
    pages = now;

    const std::optional<Ini> config = ParseIni(Content("config.ini"));
    ASSERT_TRUE(config) << "round " << round << ": torn config.ini\n" << Content("config.ini");
    EXPECT_EQ(config->at("Other").at("Keep"), "1");
    const std::string written = config->at("Monitor").at("ExtendNames");
    bool known = written == extension;
    for (int j = 0; j < kWrites; ++j) known = known || written == "ext" + std::to_string(round) + "-" + std::to_string(j);
    EXPECT_TRUE(known) << "round " << round << ": " << written;
    extension = written;
    const std::string plugin = Content("ChromeCfg");
    EXPECT_TRUE(plugin == "0" || plugin == "1" || plugin == "(none)") << plugin;
  }
  RecordProperty("kills_in_the_middle_of_a_batch", cut_in_the_middle);
  std::cout << cut_in_the_middle << " of " << kKills << " hosts were killed in the middle of their batch\n";

  // Whatever a killed writer left, the next one clears.
  Host host(tree_);
  EXPECT_TRUE(Succeeded(host.Ask(Request("AddBlackListPage", Quoted("after")))));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(Leftovers(tree_.bho()), std::vector<std::string>{});
}

// The BHO folder on a disk of its own, unmounted when the test ends.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const char* size) : folder_(folder) {
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Takes all the free room but one page.
  void FillAllButAPage(const std::string& filler) const {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    off_t size = 0;
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) size += 4096;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(ftruncate(fd, std::max<off_t>(size - 4096, 0)), 0);
    close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

// A write that runs out of room fails and leaves the old file exactly as
// it was: nothing of the new entry, no temporary file.
TEST_F(FaultsTest, ADiskThatFillsDuringAWriteKeepsTheOldFile) {
  const SmallDisk disk(tree_.bho(), "128k");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a small tmpfs on " << tree_.bho() << " (" << disk.error()
                 << "); run as root to test a full disk";
  }
  std::string pages;
  for (int i = 0; i < 300; ++i) pages += "https://example.org/page/" + std::to_string(i) + "\n";
  WriteFile(Path("BlackListPages"), pages);
  const std::string config = "[Monitor]\nExtendNames=.zip;\n";
  WriteFile(Path("config.ini"), config);
  disk.FillAllButAPage(Path("filler"));

  Host host(tree_);
  const std::string entry(9000, 'e');
  EXPECT_FALSE(Succeeded(host.Ask(Request("AddBlackListPage", Quoted(entry)))));
  EXPECT_TRUE(Content("BlackListPages") == pages)
      << "the list changed: " << Content("BlackListPages").size() << " bytes, was " << pages.size();
  EXPECT_FALSE(Succeeded(host.Ask(Request("SetFilters", R"("MonitorFileExt",)" + Quoted(std::string(9000, 'x'))))));
  EXPECT_EQ(Content("config.ini"), config);
  EXPECT_EQ(Leftovers(tree_.bho()), std::vector<std::string>{});

  std::filesystem::remove(Path("filler"));
  EXPECT_TRUE(Succeeded(host.Ask(Request("AddBlackListPage", Quoted(entry)))));
  EXPECT_EQ(Content("BlackListPages"), pages + entry + "\n");
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
