/*
 * Tests the link decisions of IsDownloadURL and CMonitorFilter's steps on an in-memory platform
 * whose BHO folder exists. The fixture declares memory_, config_ and filter_ in that order, so
 * each is built from the ones before it. filter_ is made only on its first Get, and that is when
 * the filter INI is read, so a test must write that file before it. The tests cover link cases,
 * the order in which defaults are written back, query links that skip the filter, the monitor
 * switches with the Control key, per-scheme switches and extension case, and huge pattern counts.
 */
#include "policy/monitor_filter.h"

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

const std::string kBho = "/home/user/.local/share/Quorrel Network/Quorrel/BHO";

class MonitorFilterTest : public testing::Test {
 protected:
  MonitorFilterTest() { memory_.files.AddFolder(kBho); }

  std::string& File(const std::string& name) { return memory_.files.contents()[kBho + "/" + name]; }

  // The answer to "IsDownloadURL", with a second argument it must ignore.
  bool Decide(const std::string& link, const std::string& referrer) {
    return IsDownloadURL(filter_, link, "ignored", referrer);
  }

  MemoryPlatform memory_;
  MonitorConfig config_{memory_.platform};
  // The lambda captures `this` so it can reach config_ when the filter is first made.
  Lazy<CMonitorFilter> filter_{[this] { return std::make_unique<CMonitorFilter>(config_); }};
};

TEST_F(MonitorFilterTest, DecidesLinks) {
  File("VelmorBhoFileterConfig.ini") =
      "[Monitor]\n"
      "FilterSitesForUI=*.Blocked.example||xxnoprefix.example\n"
      "DownPatternCount=3\n"
      "UrlPattern0=http://dl.example/get/*\n"
      "UrlPattern1=http://files.example/*\n"
      "RefUrlPattern1=http://portal.example/*\n"
      "UrlPattern2=http://any.example/*\n"
      "RefUrlPattern2=*\n"
      "DownFilterPatternCount=1\n"
      "UrlFilterPattern0=http://dl.example/get/skip*\n";
  // The filter INI is read once, so this Get must follow the file content above.
  filter_.Get();  // loads the filter INI written above
  struct {
    const char* link;
    const char* referrer;
    bool taken;
  } const cases[] = {
      {"http://x.example/a.zip", "", true},
      {"HTTP://X.EXAMPLE/A.ZIP", "", true},
      {"ftp://x.example/a.rar", "", true},
      {"tp://x.example/a.zip", "", true},  // the tail of a listed scheme counts
      {"https://x.example/a.zip", "", false},
      {"file:///a.zip", "", false},
      {"http://x.example/a.zip#part", "", false},
      {"http://x.example/a.zip?x=1", "", false},
      {"http://x.example/a.unknown", "", false},
      {"http://x.example/a", "", false},
      {"magnet:?xt=urn:btih:abc", "", true},
      {"ed2k://|file|a.bin|1|h|/", "", true},
      {"zqapp://task", "", true},
      {"  zqapp://task", "", false},  // the scheme test comes first and finds "  ZQAPP:"
      {"http://dl.example/get/thing", "http://anywhere/", true},
      {"http://dl.example/get/skipped.zip", "", false},
      {"http://files.example/x", "http://portal.example/p", true},
      {"http://files.example/x", "http://other.example/p", false},
      {"http://files.example/x", "", false},
      {"http://any.example/x", "", true},  // a lone "*" matches even an empty referrer
      {"http://x.example/a.zip", "http://mail.webmail.example/inbox", false},
      {"http://x.example/a.zip", "http://mail.WEBMAIL.example/inbox", true},  // case must agree
      {"http://x.example/a.zip", "http://BLOCKED.Example/", false},           // case need not agree
      {"http://x.example/a.zip", "http://noprefix.example/", false},
  };
  // The first decision also writes "config.ini" defaults, which every later case then reads.
  for (const auto& c : cases) EXPECT_EQ(Decide(c.link, c.referrer), c.taken) << c.link << " from " << c.referrer;
}

TEST_F(MonitorFilterTest, MissingConfigIsWrittenBackInStepOrder) {
  filter_.Get();
  // Only the counts are written back, since the site list and the patterns default to empty.
  EXPECT_EQ(File("VelmorBhoFileterConfig.ini"), "[Monitor]\nDownPatternCount=0\nDownFilterPatternCount=0\n");
  EXPECT_TRUE(Decide("http://x.example/a.zip", "http://page.example/"));
  // The keys follow the order of the steps in IsDownloadLink: monitor switches, scheme switch,
  // site list, then extensions.
  EXPECT_EQ(File("config.ini"),
            "[Monitor]\nConfigWatch_Browser=1\nShortcutMonitor=1\nWatchTraditionLink=1\n"
            "FilterSitesForUI=*.webmail.example\n"
            "ExtendNames=.asf;.avi;.exe;.iso;.mp3;.mpeg;.mpg;.mpga;.ra;.rar;.rm;.rmvb;.tar;.wma;.wmp;.wmv;"
            ".mov;.zip;.3gp;.chm;.mdf;.torrent;.jar;.msi;.arj;.bin;.dll;.psd;.hqx;.sit;.lzh;.gz;.tgz;"
            ".xlsx;.xls;.doc;.docx;.ppt;.pptx;.flv;.swf;.mkv;.tp;.ts;.flac;.ape;.wav;.aac;.txt;.dat;"
            ".7z;.ttf;.bat;.jm;.jmx;.pdf;.mp4;.apk;.ipa;.epub;.mobi;.deb;.sisx;.cab;\n");
}

TEST_F(MonitorFilterTest, AQueryLinkIsAnsweredWithoutMakingTheFilter) {
  EXPECT_FALSE(Decide("http://x.example/a.zip?x=1", ""));
  EXPECT_FALSE(filter_.made());
  // The filter INI was never read, so none of its defaults were written.
  EXPECT_EQ(memory_.files.contents().count(kBho + "/VelmorBhoFileterConfig.ini"), 0u);
  EXPECT_TRUE(Decide("http://x.example/a.zip", ""));
  EXPECT_TRUE(filter_.made());
}

TEST_F(MonitorFilterTest, SwitchesAndTheControlKey) {
  CMonitorFilter& filter = filter_.Get();
  struct {
    const char* config;
    bool control_down;
    bool on;
  } const cases[] = {
      {"", false, true},
      {"", true, false},
      {"ShortcutMonitor=0\n", true, true},
      {"ShortcutMonitor=abc\n", true, true},
      {"ShortcutMonitor=2\n", true, false},
      {"ConfigWatch_Browser=0\nShortcutMonitor=0\n", false, false},
  };
  for (const auto& c : cases) {
    // No NextRequest is called, so each read sees the file as just set.
    File("config.ini") = std::string("[Monitor]\n") + c.config;
    memory_.keys.control_down = c.control_down;
    // An empty section gives 1 for both keys, so Control decides. "abc" reads as 0, so Control is
    // ignored; "2" is nonzero, so Control counts.
    EXPECT_EQ(filter.IsMonitorOn(), c.on) << c.config << " control " << c.control_down;
    // IsMonitorOn is the first step, and the other defaults accept a ".zip" link, so the decision
    // follows it.
    EXPECT_EQ(Decide("http://x.example/a.zip", ""), c.on);
  }
}

TEST_F(MonitorFilterTest, SchemeSwitchesAndStoredExtensionCase) {
  CMonitorFilter& filter = filter_.Get();
  File("config.ini") =
      "[Monitor]\nWatchTraditionLink=0\nExtendNames=.ZIP;.mkv\n"
      "[EMuleGenericSettings]\nEMuleWatchLink=0\n[MagnetGenericSettings]\nMagnetWatchLink=1\n";
  // WatchTraditionLink=0 turns off the listed schemes, "HTTP:" among them.
  EXPECT_FALSE(filter.IsMonitoredProtocol(u"http://x/a.mkv"));
  EXPECT_FALSE(filter.IsMonitoredProtocol(u"ed2k://|file|"));
  EXPECT_TRUE(filter.IsMonitoredProtocol(u"magnet:?xt"));
  // ".mkv" has no trailing ";" in the file, and the one appended in memory makes the lookup match.
  EXPECT_TRUE(filter.IsMonitoredExtension(u"http://x/a.mkv")) << "\";\" appended in memory";
  // The lowered link gives ".zip;", which is not found in the stored ".ZIP;".
  EXPECT_FALSE(filter.IsMonitoredExtension(u"http://x/a.zip")) << "the list is not lowered";
}

TEST_F(MonitorFilterTest, HugeCountsLoadOnlyWhatIsThere) {
  File("VelmorBhoFileterConfig.ini") =
      "[Monitor]\nDownPatternCount=4294967295\nDownFilterPatternCount=2147483647\n"
      "UrlPattern100000=http://far.example/*\nUrlFilterPattern7=*skip*\n";
  CMonitorFilter& filter = filter_.Get();
  EXPECT_TRUE(filter.MatchDownPattern(u"http://far.example/x", u""));
  // DownFilterPatternCount fits in int32, and UrlFilterPattern7 sets the limit to 8; indices 0 to
  // 6 read empty and are dropped, which leaves "*skip*" alone.
  EXPECT_TRUE(filter.MatchFilterPattern(u"http://a/skip"));
  EXPECT_FALSE(filter.MatchFilterPattern(u"http://a/other"));
}

}  // namespace
}  // namespace zq
