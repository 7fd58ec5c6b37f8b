// The shared monitor configuration and the URL classifier, on the real
// executable with real INI files.
#include <string>

#include "tests/e2e/monitor_fixture.h"

namespace zq {
namespace {

TEST_F(MonitorTest, ProtocolSwitchesWriteTheirDefaultsBack) {
  Host host(tree_);
  EXPECT_EQ(Protocol(host, "MonitorEmule"), "on");
  // With no config file, reading MonitorEmule writes back only its own section, so the file grows
  // one section for each switch read for the first time.
  EXPECT_EQ(ReadFile(Config()), "[EMuleGenericSettings]\nEMuleWatchLink=1\n");
  EXPECT_EQ(Protocol(host, "MonitorMagnet"), "on");
  EXPECT_EQ(Protocol(host, "MonitorTradition"), "on");
  EXPECT_EQ(Protocol(host, "MonitorIE"), "on");
  EXPECT_EQ(ReadFile(Config()),
            "[EMuleGenericSettings]\nEMuleWatchLink=1\n[MagnetGenericSettings]\nMagnetWatchLink=1\n"
            "[Monitor]\nWatchTraditionLink=1\nConfigWatch_Browser=1\nShortcutMonitor=1\n");
  // "monitorIE" differs from "MonitorIE" only in case and is refused, while the two filter names
  // and the empty selector are not protocol switches, so all four answer false.
  for (const char* selector : {"monitorIE", "MonitorDemain", "", "MonitorFileExt"}) {
    const std::string params = std::string("\"") + selector + "\"";
    EXPECT_EQ(host.Ask(Call("GetIsMonitorProtocol", params)), Answer("GetIsMonitorProtocol", params, kFalse));
  }
  // Traced: "abc" reads as off, while 2 reads as on and 0 as off, for both the [Monitor] keys and
  // the eMule key.
  WriteFile(Config(), "[Monitor]\nWatchTraditionLink=abc\nConfigWatch_Browser=2\n[EMuleGenericSettings]\nEMuleWatchLink=0\n");
  EXPECT_EQ(Protocol(host, "MonitorTradition"), "off");
  EXPECT_EQ(Protocol(host, "MonitorIE"), "on");
  EXPECT_EQ(Protocol(host, "MonitorEmule"), "off");
  // The same keys with swapped values flip both answers, so each request reads the file again.
  WriteFile(Config(), "[Monitor]\nWatchTraditionLink=2\nConfigWatch_Browser=0\n");
  EXPECT_EQ(Protocol(host, "MonitorTradition"), "on");
  EXPECT_EQ(Protocol(host, "MonitorIE"), "off");
  EXPECT_EQ(host.Finish(), 1);
}

// Whether a file long unchanged is kept by its stamp is a unit test of the
// profile cache, on a clock of its own; here, over real files and requests.
TEST_F(MonitorTest, SameSizeChangesAndTheHostsOwnWritesAreSeen) {
  WriteFile(Config(), FullConfig('1', ".zip;"));
  Host host(tree_);
  EXPECT_TRUE(Download(host, "http://x.example/a.zip"));
  EXPECT_TRUE(Download(host, "http://x.example/a.zip"));
  WriteFile(Config(), FullConfig('0', ".zip;"));
  // The rewrite keeps the size but flips the switch, so the host cannot rely on the file size
  // alone to see a change.
  EXPECT_FALSE(Download(host, "http://x.example/a.zip")) << "changed in place, same size";
  WriteFile(Config(), FullConfig('1', ".zip;"));
  EXPECT_TRUE(Download(host, "http://x.example/a.zip"));
  EXPECT_EQ(host.Ask(Call("SetFilters", R"("MonitorFileExt",".rar;")")),
            Answer("SetFilters", R"("MonitorFileExt",".rar;")", TextValue(R"(".rar;")")));
  // After SetFilters the list holds only .rar, so a.zip is refused at once, which shows that the
  // host's own write also replaces what it had read.
  EXPECT_FALSE(Download(host, "http://x.example/a.zip")) << "the host's own write";
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, LegacySiteListIsMigrated) {
  WriteFile(Config(), "[Monitor]\nFilterSitesForUI=" + kLegacy + "\n");
  Host host(tree_);
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\"")));
  // The legacy list is answered as kSingle and also written back to the file in its new form.
  EXPECT_EQ(ReadFile(Config()), "[Monitor]\nFilterSitesForUI=" + kSingle + "\n");
  // One character short of kLegacy is not taken as the legacy list and is returned as it stands.
  const std::string almost = kLegacy.substr(0, kLegacy.size() - 1);
  WriteFile(Config(), "[Monitor]\nFilterSitesForUI=" + almost + "\n");
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + almost + "\"")));
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, WithoutTheBhoFolderReadsGiveDefaultsAndWritesFail) {
  HostTree bare;
  Host host(bare);
  EXPECT_EQ(host.Ask(Call("SetFilters", R"("MonitorFileExt",".zip;")")),
            Answer("SetFilters", R"("MonitorFileExt",".zip;")", kFalse));
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\"")));
  // With no file to read, the defaults still take a .zip link.
  EXPECT_TRUE(Download(host, "http://x.example/a.zip"));
  EXPECT_EQ(host.Finish(), 1);
  // A failed write must not create the bho folder either.
  EXPECT_FALSE(FileExists(bare.bho()));
}

TEST_F(MonitorTest, QueryLinksAreRefusedBeforeAnythingIsRead) {
  Host host(tree_);
  // A query string refuses the link, and so does an empty one after a bare "?" in upper case.
  EXPECT_FALSE(Download(host, "http://x.example/get.php?file=a.zip"));
  EXPECT_FALSE(Download(host, "HTTP://X.EXAMPLE/A.ZIP?"));
  EXPECT_FALSE(FileExists(Config()));
  EXPECT_FALSE(FileExists(FilterIni()));
  // The magnet link is taken despite its "?", and reading the filter INI for it writes both counts
  // back as 0.
  EXPECT_TRUE(Download(host, "magnet:?xt=urn:btih:0123"));
  EXPECT_TRUE(FileExists(FilterIni())) << "the counts are written back as 0";
  EXPECT_EQ(ReadFile(FilterIni()), "[Monitor]\nDownPatternCount=0\nDownFilterPatternCount=0\n");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(MonitorTest, ClassifiesLinks) {
  // The filter INI uses CRLF line ends, which the host must read like plain newlines.
  WriteFile(FilterIni(),
            "[Monitor]\r\n"
            "FilterSitesForUI=*.Blocked.example||xxnoprefix.example\r\n"
            "DownPatternCount=2\r\n"
            "UrlPattern0=http://dl.example/get/*\r\n"
            "UrlPattern1=http://files.example/*\r\n"
            "RefUrlPattern1=http://portal.example/*\r\n"
            "DownFilterPatternCount=1\r\n"
            "UrlFilterPattern0=http://dl.example/get/skip*\r\n");
  Host host(tree_);
  struct {
    const char* link;
    const char* referrer;
    bool taken;
  } const cases[] = {
      {"http://x.example/a.zip", "", true},
      {"HTTP://X.EXAMPLE/SETUP.EXE", "", true},
      {"https://x.example/a.zip", "", false},
      {"ed2k://|file|a.bin|1|h|/", "", true},
      {"magnet:?xt=urn:btih:0123", "", true},
      {"zqapp://task/1", "", true},
      {"http://x.example/a.zip#top", "", false},
      {"http://x.example/page.html", "", false},
      {"http://dl.example/get/thing", "", true},
      {"http://dl.example/get/skip.zip", "", false},
      {"http://files.example/f", "http://portal.example/p", true},
      {"http://files.example/f", "http://elsewhere.example/", false},
      {"http://x.example/a.zip", "https://mail.webmail.example/", false},
      {"http://x.example/a.zip", "https://mail.WebMail.example/", true},
      {"http://x.example/a.zip", "http://www.BLOCKED.example/", false},
      {"http://x.example/a.zip", "http://noprefix.example/", false},
  };
  // Each row gives a link, its referrer and whether Download should take it, with an empty
  // referrer in most rows.
  for (const auto& c : cases) EXPECT_EQ(Download(host, c.link, c.referrer), c.taken) << c.link << " from " << c.referrer;

  WriteFile(Config(), "[EMuleGenericSettings]\nEMuleWatchLink=0\n[MagnetGenericSettings]\nMagnetWatchLink=0\n");
  EXPECT_FALSE(Download(host, "ed2k://|file|a.bin|1|h|/")) << "config.ini is read on every call";
  EXPECT_FALSE(Download(host, "magnet:?xt=urn:btih:0123"));
  // The host keeps the patterns it read first, so dropping the count in the file changes nothing
  // for this process.
  WriteFile(FilterIni(), "[Monitor]\nDownPatternCount=0\n");
  EXPECT_TRUE(Download(host, "http://dl.example/get/thing")) << "the filter INI is read once per process";
  EXPECT_EQ(host.Finish(), 1);

  Host next(tree_);
  // A new host reads the new count of 0 patterns, so the link UrlPattern0 took before is now
  // refused.
  EXPECT_FALSE(Download(next, "http://dl.example/get/thing"));
  EXPECT_EQ(next.Finish(), 1);
}

}  // namespace
}  // namespace zq
