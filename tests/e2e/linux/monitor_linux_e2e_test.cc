// The monitor configuration and the URL classifier where Linux alone has the
// case: UTF-8 INI files, files replaced by rename, unreadable files, and
// writers on many threads.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/monitor_fixture.h"

namespace zq {
namespace {

// The same content by another file put in its place, as an editor saves.
void ReplaceFile(const std::string& path, const std::string& content) {
  // Writing a sibling and renaming it over the path puts a new file in place in one step. The
  // ASSERT only returns from this helper.
  WriteFile(path + ".new", content);
  ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST_F(MonitorTest, FilterTextsAndTheirSelectors) {
  Host host(tree_);
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\"")));
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("FilterDemain")")), Answer("GetFiters", R"("FilterDemain")", TextValue("\"\"")));
  EXPECT_FALSE(FileExists(FilterIni())) << "an empty default is not written back";
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorFileExt")")),
            Answer("GetFiters", R"("MonitorFileExt")", TextValue("\"" + kDefaultExtensions + "\"")));
  EXPECT_EQ(ReadFile(Config()), "[Monitor]\nFilterSitesForUI=" + kSingle + "\nExtendNames=" + kDefaultExtensions + "\n");

  // Reads take the "Demain" spelling and writes the "Domain" one; each answers kFalse for the
  // other.
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDomain")")), Answer("GetFiters", R"("MonitorDomain")", kFalse));
  EXPECT_EQ(host.Ask(Call("SetFilters", R"("MonitorDemain","x")")), Answer("SetFilters", R"("MonitorDemain","x")", kFalse));

  EXPECT_EQ(host.Ask(Call("SetFilters", R"("MonitorFileExt",".mp4;.mkv")")),
            Answer("SetFilters", R"("MonitorFileExt",".mp4;.mkv")", TextValue(R"(".mp4;.mkv")")));
  // The stored ".mp4;.mkv" reads back with a ';' appended.
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorFileExt")")),
            Answer("GetFiters", R"("MonitorFileExt")", TextValue(R"(".mp4;.mkv;")")));
  EXPECT_EQ(host.Ask(Call("SetFilters", R"("FilterDomain","*.é.example")")),
            Answer("SetFilters", R"("FilterDomain","*.é.example")", TextValue(R"("*.é.example")")));
  // FilterDomain goes to the filter file, not config.ini, and the UTF-8 text is kept byte for
  // byte.
  EXPECT_EQ(ReadFile(FilterIni()), "[Monitor]\nFilterSitesForUI=*.é.example\n");

  EXPECT_EQ(host.Ask(Call("SetFilters", R"("MonitorDomain","")")),
            Answer("SetFilters", R"("MonitorDomain","")", TextValue(R"("")")));
  EXPECT_EQ(ReadFile(Config()), "[Monitor]\nFilterSitesForUI=\nExtendNames=.mp4;.mkv\n");
  // The value was just stored empty, yet a read answers kSingle again.
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\"")));
  EXPECT_EQ(host.Ask(Call("SetFilters", R"("FilterDomain","")")),
            Answer("SetFilters", R"("FilterDomain","")", TextValue(R"("")")));
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("FilterDemain")")), Answer("GetFiters", R"("FilterDemain")", TextValue("\"\"")));

  const std::string injected = R"("MonitorFileExt",".zip;\n[Monitor]\nConfigWatch_Browser=0")";
  EXPECT_EQ(host.Ask(Call("SetFilters", injected)), Answer("SetFilters", injected, kFalse));
  // FilterSitesForUI is kSingle again by now, and ExtendNames is unchanged, so nothing of the
  // rejected value with embedded newlines reached the file.
  EXPECT_EQ(ReadFile(Config()), "[Monitor]\nFilterSitesForUI=" + kSingle + "\nExtendNames=.mp4;.mkv\n");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, EachChangeBetweenTwoRequestsIsSeenByTheNext) {
  // Each change keeps the file's size and follows the last within the same
  // second, in place or by a new file.
  struct {
    const char* name;
    char watch;
    const char* extensions;
    bool replace;
    bool answer;
  } const steps[] = {
      {"on", '1', ".zip;", false, true},
      {"off_in_place", '0', ".zip;", false, false},
      {"on_in_place", '1', ".zip;", false, true},
      {"extension_gone_in_place", '1', ".rar;", false, false},
      {"extension_back_by_a_new_file", '1', ".zip;", true, true},
      {"off_by_a_new_file", '0', ".zip;", true, false},
  };
  Host host(tree_);
  for (const auto& step : steps) {
    // Every step writes a config of the same size, so neither size nor a one-second modification
    // time separates one step from the next.
    const std::string config = FullConfig(step.watch, step.extensions);
    if (step.replace) {
      ReplaceFile(Config(), config);
    } else {
      WriteFile(Config(), config);
    }
    // answer is the Download result the host must give after this step's change.
    EXPECT_EQ(Download(host, "http://x.example/a.zip"), step.answer) << step.name;
    // The host must leave the written file as it was.
    EXPECT_EQ(ReadFile(Config()), config) << step.name;
  }
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, LongValuesReadAsTheirFirst4095Characters) {
  std::string value;
  // 5000 two-byte UTF-8 characters make 10000 bytes; the expected value at 527 is 4095 characters,
  // not bytes, with ';' added by the read.
  for (int i = 0; i < 5000; ++i) value += "é";
  WriteFile(Config(), "[Monitor]\nExtendNames=" + value + "\n");
  Host host(tree_);
  std::string expected;
  for (int i = 0; i < 4095; ++i) expected += "é";
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorFileExt")")),
            Answer("GetFiters", R"("MonitorFileExt")", TextValue("\"" + expected + ";\"")));
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, BadIniFilesNeverEndTheHost) {
  std::string garbage;
  unsigned state = 7;
  for (int i = 0; i < 300000; ++i) {
    // A linear congruential step with a fixed seed, so the garbage is the same on every run; each
    // char keeps the bits from 16 up.
    state = state * 1103515245 + 12345;
    garbage.push_back(static_cast<char>(state >> 16));
  }
  std::string many_keys = "[Monitor]\nDownPatternCount=100000\nDownFilterPatternCount=100000\n";
  // The counts claim 100000 patterns and each one is present; case many_keys puts them in the
  // filter file with an empty config.ini.
  for (int i = 0; i < 100000; ++i) many_keys += "UrlPattern" + std::to_string(i) + "=http://p" + std::to_string(i) + "/*\n";
  // 8 MiB on one line with no trailing newline.
  const std::string endless = "[Monitor]\nExtendNames=" + std::string(8 * 1024 * 1024, 'x');
  struct {
    const char* name;
    std::string config;
    std::string filter;
  } const cases[] = {
      {"binary_garbage", garbage, garbage},
      {"no_sections", "ExtendNames=.zip;\nConfigWatch_Browser=0\n", "DownPatternCount=5\nUrlPattern0=*\n"},
      {"endless_lines", endless, endless},
      {"many_keys", "", many_keys},
  };
  for (const auto& c : cases) {
    WriteFile(Config(), c.config);
    WriteFile(FilterIni(), c.filter);
    Host host(tree_);
    // Both answers are ignored; only the host's survival and its default protocol answer are
    // checked. The second URL matches the last of the many patterns.
    Download(host, "http://x.example/a.zip");
    Download(host, "http://p99999/x");
    EXPECT_EQ(Protocol(host, "MonitorIE"), "on") << c.name;
    EXPECT_EQ(host.Finish(), 1) << c.name;
  }
}

TEST_F(MonitorTest, ConcurrentWritersLoseNoKey) {
  // No writer touches Sentinel, so the watcher's finding it missing means a reader saw a partly
  // written or truncated file.
  WriteFile(Config(), "[Monitor]\nSentinel=1\n");
  constexpr int kRounds = 40;
  std::atomic<bool> torn{false};
  std::atomic<bool> writing{true};
  std::thread watcher([&] {
    while (writing) {
      const std::string content = ReadFile(Config()).value_or("");
      if (content.find("Sentinel=1\n") == std::string::npos) torn = true;
      usleep(500);
    }
  });
  auto writer = [&](const std::string& selector, const std::string& prefix) {
    // Each writer and reader runs its own host process on the same tree, so the writes race across
    // processes.
    Host host(tree_);
    for (int i = 0; i < kRounds; ++i) {
      const std::string params = "\"" + selector + "\",\"" + prefix + std::to_string(i) + "\"";
      EXPECT_EQ(host.Ask(Call("SetFilters", params)),
                Answer("SetFilters", params, TextValue("\"" + prefix + std::to_string(i) + "\"")));
    }
    EXPECT_EQ(host.Finish(), 1);
  };
  auto reader = [&] {
    Host host(tree_);
    for (int i = 0; i < kRounds; ++i) {
      for (const char* selector : {"MonitorEmule", "MonitorMagnet", "MonitorTradition", "MonitorIE"}) {
        EXPECT_EQ(Protocol(host, selector), "on");
      }
    }
    EXPECT_EQ(host.Finish(), 1);
  };
  std::thread a(writer, "MonitorDomain", "*.site");
  std::thread b(writer, "MonitorFileExt", ".ext");
  std::thread c(writer, "FilterDomain", "*.filter");
  std::thread d(reader);
  std::thread e(reader);
  for (std::thread* t : {&a, &b, &c, &d, &e}) t->join();
  // The watcher is stopped only after every host has finished, so it covers the whole run.
  writing = false;
  watcher.join();

  EXPECT_FALSE(torn) << "a reader saw config.ini without a key it always holds";
  const std::string config = ReadFile(Config()).value_or("");
  // The last round is i = 39, so those values must win. The starting file held only Sentinel, so
  // the "=1" keys come from the hosts' own writes.
  for (const std::string key : {"Sentinel=1\n", "FilterSitesForUI=*.site39\n", "ExtendNames=.ext39\n",
                                "EMuleWatchLink=1\n", "MagnetWatchLink=1\n", "WatchTraditionLink=1\n",
                                "ConfigWatch_Browser=1\n", "ShortcutMonitor=1\n"}) {
    EXPECT_NE(config.find(key), std::string::npos) << key << " lost from\n" << config;
  }
  EXPECT_NE(ReadFile(FilterIni()).value_or("").find("FilterSitesForUI=*.filter39\n"), std::string::npos);
}

}  // namespace
}  // namespace zq
