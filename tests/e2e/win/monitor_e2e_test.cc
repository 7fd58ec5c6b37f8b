// The shared monitor configuration and the URL classifier where only the
// Windows host has the case: INI files in the encodings the download
// manager leaves them in, UTF-16LE with its mark or ANSI.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win/win_text.h"
#include "tests/e2e/monitor_fixture.h"

namespace zq {
namespace {

// UTF-8 text as UTF-16LE bytes after the byte-order mark.
std::string Utf16File(const std::string& utf8) {
  // wchar_t is two bytes on Windows, so the raw units after FF FE form UTF-16LE; "a" becomes FF FE
  // 61 00.
  const std::wstring wide = WinWide(Utf8ToWide(utf8));
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// UTF-8 text in the ANSI code page, as a file without a mark holds it.
std::string AnsiFile(const std::string& utf8) {
  const std::wstring wide = WinWide(Utf8ToWide(utf8));
  // The first call, with a null buffer, returns the byte count; the second converts into a string
  // of that size. Characters the code page lacks become its default character. Empty text gives 0
  // bytes and an empty string.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string ansi(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

// The tree starts with no config.ini, so each switch reads as on and the host writes the defaults
// back.
TEST_F(MonitorTest, SettingsAreReadBackAndDefaultsWrittenBack) {
  Host host(tree_);
  for (const char* selector : {"MonitorEmule", "MonitorMagnet", "MonitorTradition", "MonitorIE"}) {
    EXPECT_EQ(Protocol(host, selector), "on") << selector;
  }
  // The written file has LF line ends and this section order, compared byte for byte.
  EXPECT_EQ(ReadFile(Config()),
            std::optional<std::string>("[EMuleGenericSettings]\nEMuleWatchLink=1\n[MagnetGenericSettings]\n"
                                       "MagnetWatchLink=1\n[Monitor]\nWatchTraditionLink=1\n"
                                       "ConfigWatch_Browser=1\nShortcutMonitor=1\n"));
  // Selectors match case-sensitively: "monitorIE", the read form "MonitorDemain" and "" all answer
  // false.
  for (const char* selector : {"monitorIE", "MonitorDemain", ""}) {
    const std::string params = std::string("\"") + selector + "\"";
    EXPECT_EQ(host.Ask(Call("GetIsMonitorProtocol", params)), Answer("GetIsMonitorProtocol", params, kFalse));
  }

  // The exchanges run in order on one host, and later reads see earlier writes. GetFiters accepts
  // only the "Demain" spelling and SetFilters only "Domain", each refusing the other. Extensions
  // read back with a trailing ';' that the write did not have.
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const exchanges[] = {
      {"site_list_default", Call("GetFiters", R"("MonitorDemain")"),
       Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\""))},
      {"filter_sites_default", Call("GetFiters", R"("FilterDemain")"),
       Answer("GetFiters", R"("FilterDemain")", TextValue(R"("")"))},
      {"extensions_default", Call("GetFiters", R"("MonitorFileExt")"),
       Answer("GetFiters", R"("MonitorFileExt")", TextValue("\"" + kDefaultExtensions + "\""))},
      {"read_form_refused_by_set", Call("SetFilters", R"("MonitorDemain","x")"),
       Answer("SetFilters", R"("MonitorDemain","x")", kFalse)},
      {"write_form_refused_by_get", Call("GetFiters", R"("MonitorDomain")"),
       Answer("GetFiters", R"("MonitorDomain")", kFalse)},
      {"extensions_set", Call("SetFilters", R"("MonitorFileExt",".mp4;.mkv")"),
       Answer("SetFilters", R"("MonitorFileExt",".mp4;.mkv")", TextValue(R"(".mp4;.mkv")"))},
      {"extensions_read_with_semicolon", Call("GetFiters", R"("MonitorFileExt")"),
       Answer("GetFiters", R"("MonitorFileExt")", TextValue(R"(".mp4;.mkv;")"))},
      {"sites_set", Call("SetFilters", R"("MonitorDomain","*.é.example")"),
       Answer("SetFilters", R"("MonitorDomain","*.é.example")", TextValue(R"("*.é.example")"))},
      {"sites_read", Call("GetFiters", R"("MonitorDemain")"),
       Answer("GetFiters", R"("MonitorDemain")", TextValue(R"("*.é.example")"))},
      {"filter_sites_set", Call("SetFilters", R"("FilterDomain","*.f.example")"),
       Answer("SetFilters", R"("FilterDomain","*.f.example")", TextValue(R"("*.f.example")"))},
      {"filter_sites_read", Call("GetFiters", R"("FilterDemain")"),
       Answer("GetFiters", R"("FilterDemain")", TextValue(R"("*.f.example")"))},
      {"line_break_refused", Call("SetFilters", R"("MonitorFileExt",".zip;\r\n[Monitor]\r\nConfigWatch_Browser=0")"),
       Answer("SetFilters", R"("MonitorFileExt",".zip;\r\n[Monitor]\r\nConfigWatch_Browser=0")", kFalse)},
  };
  // A failure names the exchange, because they run in a loop.
  for (const auto& e : exchanges) EXPECT_EQ(host.Ask(e.request), e.reply) << e.name;
  // The refused value carried a line that would have set ConfigWatch_Browser=0; monitoring still
  // being on shows no part of it reached the file.
  EXPECT_EQ(Monitoring(host), "on") << "the refused write left the switch alone";

  // The legacy list form with CRLF lines: one read answers the single form and rewrites the file
  // in it.
  WriteFile(Config(), "[Monitor]\r\nFilterSitesForUI=" + kLegacy + "\r\n");
  EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
            Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + kSingle + "\"")));
  EXPECT_EQ(ReadFile(Config()), std::optional<std::string>("[Monitor]\nFilterSitesForUI=" + kSingle + "\n"))
      << "the legacy list is migrated; the host writes lines ending in LF";
  EXPECT_EQ(host.Finish(), 1);
}

// config.ini and the filter INI each in either encoding; non-ASCII text in
// both is read as the download manager wrote it.
TEST_F(MonitorTest, ClassifiesLinksOverFilesInEitherEncoding) {
  // The three patterns are indexed 0 to 2. RefUrlPattern1 pairs with UrlPattern1, so files.example
  // is taken only from portal.example. UrlFilterPattern0 takes skip links under dl.example/get/
  // back out.
  const std::string filter =
      "[Monitor]\r\n"
      "FilterSitesForUI=*.Blocked.example||xxnoprefix.example||*.BLOCKÉ.example\r\n"
      "DownPatternCount=3\r\n"
      "UrlPattern0=http://dl.example/get/*\r\n"
      "UrlPattern1=http://files.example/*\r\n"
      "RefUrlPattern1=http://portal.example/*\r\n"
      "UrlPattern2=http://dl.example/é/*\r\n"
      "DownFilterPatternCount=1\r\n"
      "UrlFilterPattern0=http://dl.example/get/skip*\r\n";
  // ExtendNames adds ".ü;" to the default extensions, and this FilterSitesForUI lists referrer
  // sites whose links are left.
  const std::string config =
      "[Monitor]\r\nConfigWatch_Browser=1\r\nShortcutMonitor=1\r\nWatchTraditionLink=1\r\n"
      "FilterSitesForUI=*.webmail.example||*.café.example\r\nExtendNames=" +
      kDefaultExtensions + ".ü;\r\n[EMuleGenericSettings]\r\nEMuleWatchLink=1\r\n"
      "[MagnetGenericSettings]\r\nMagnetWatchLink=1\r\n";
  // Comparing the cases: a config site in another ASCII case ("WebMail") is taken. A filter-INI
  // site matches in any ASCII case ("BLOCKED"), while "É" must match as written.
  struct {
    const char* name;
    std::string link;
    std::string referrer;
    const char* answer;
  } const cases[] = {
      {"plain", "http://x.example/a.zip", "", "taken"},
      {"capitals", "HTTP://X.EXAMPLE/SETUP.EXE", "", "taken"},
      {"secure", "https://x.example/a.zip", "", "left"},
      {"query", "http://x.example/get.php?f=a.zip", "", "left"},
      {"ed2k", "ed2k://|file|a.bin|1|h|/", "", "taken"},
      {"magnet", "magnet:?xt=urn:btih:0123", "", "taken"},
      {"own_scheme", "zqapp://task/1", "", "taken"},
      {"fragment", "http://x.example/a.zip#top", "", "left"},
      {"page", "http://x.example/page.html", "", "left"},
      {"non_ascii_extension", "http://x.example/a.ü", "", "taken"},
      {"download_pattern", "http://dl.example/get/thing", "", "taken"},
      {"non_ascii_pattern", "http://dl.example/é/thing", "", "taken"},
      {"filter_pattern", "http://dl.example/get/skip.zip", "", "left"},
      {"referrer_pattern", "http://files.example/f", "http://portal.example/p", "taken"},
      {"other_referrer", "http://files.example/f", "http://elsewhere.example/", "left"},
      {"config_site", "http://x.example/a.zip", "https://mail.webmail.example/", "left"},
      {"config_site_other_case", "http://x.example/a.zip", "https://mail.WebMail.example/", "taken"},
      {"config_site_non_ascii", "http://x.example/a.zip", "http://www.café.example/", "left"},
      {"filter_site_any_case", "http://x.example/a.zip", "http://www.BLOCKED.example/", "left"},
      {"filter_site_without_prefix", "http://x.example/a.zip", "http://noprefix.example/", "left"},
      {"filter_site_non_ascii_case_kept", "http://x.example/a.zip", "http://www.blockÉ.example/", "left"},
  };
  // Each run puts the two files in opposite encodings, so over two runs both readers see both
  // encodings.
  struct {
    const char* name;
    std::string config;
    std::string filter;
  } const encodings[] = {
      {"config_ansi_filter_utf16", AnsiFile(config), Utf16File(filter)},
      {"config_utf16_filter_ansi", Utf16File(config), AnsiFile(filter)},
  };
  for (const auto& encoding : encodings) {
    WriteFile(Config(), encoding.config);
    WriteFile(FilterIni(), encoding.filter);
    // Each run needs a new host, since the filter INI is read only once per process.
    Host host(tree_);
    for (const auto& c : cases) {
      EXPECT_EQ(Classified(host, c.link, c.referrer), c.answer) << encoding.name << ": " << c.name;
    }
    EXPECT_EQ(Monitoring(host), "on") << encoding.name;
    // Every key is present, so nothing is written back; a write would also have changed CRLF to
    // LF.
    EXPECT_EQ(ReadFile(Config()), std::optional<std::string>(encoding.config))
        << encoding.name << ": every key was there, nothing written back";
    EXPECT_EQ(host.Finish(), 1) << encoding.name;
  }
}

TEST_F(MonitorTest, ConfigIsReadOnEveryCallAndTheFilterIniOncePerProcess) {
  WriteFile(FilterIni(), Utf16File("[Monitor]\r\nDownPatternCount=1\r\nUrlPattern0=http://dl.example/*\r\n"));
  Host host(tree_);
  // No config.ini exists, so EMuleWatchLink is on by default.
  EXPECT_EQ(Classified(host, "ed2k://|file|a.bin|1|h|/", ""), "taken");
  EXPECT_EQ(Classified(host, "http://dl.example/thing", ""), "taken");
  EXPECT_EQ(Monitoring(host), "on");
  WriteFile(Config(), Utf16File("[EMuleGenericSettings]\r\nEMuleWatchLink=0\r\n"));
  // The same host now answers otherwise, which shows config.ini is reread on each call.
  EXPECT_EQ(Classified(host, "ed2k://|file|a.bin|1|h|/", ""), "left") << "config.ini changed";
  WriteFile(Config(), AnsiFile("[Monitor]\r\nConfigWatch_Browser=0\r\n"));
  EXPECT_EQ(Monitoring(host), "off");
  EXPECT_EQ(Classified(host, "http://x.example/a.zip", ""), "left");
  // With config.ini gone the defaults hold again. The filter INI is rewritten with no patterns,
  // yet the copy cached at first use still takes dl.example links.
  DeleteFileW(WinWide(Utf8ToWide(Config())).c_str());
  WriteFile(FilterIni(), Utf16File("[Monitor]\r\nDownPatternCount=0\r\n"));
  EXPECT_EQ(Classified(host, "http://dl.example/thing", ""), "taken") << "the filter INI as it was at the first use";
  EXPECT_EQ(host.Finish(), 1);

  Host next(tree_);
  // The tree is the same, but the new process reads the zero-pattern filter INI.
  EXPECT_EQ(Classified(next, "http://dl.example/thing", ""), "left") << "a new process reads the filter INI again";
  EXPECT_EQ(next.Finish(), 1);
}

// A file keeps its encoding when the host writes to it; a value that the
// ANSI code page cannot hold is refused rather than written mangled.
TEST_F(MonitorTest, WritesKeepTheFileEncoding) {
  const std::string unencodable = "*.\xE4\xB8\xAD.example";  // a CJK ideograph
  struct {
    const char* name;
    std::string before;
    std::string value;
    bool written;
    std::string after;
  } const cases[] = {
      {"utf16_non_ascii", Utf16File("[Monitor]\r\n"), "*.é.example", true,
       Utf16File("[Monitor]\nFilterSitesForUI=*.é.example\n")},
      {"utf16_beyond_ansi", Utf16File("[Monitor]\r\n"), unencodable, true,
       Utf16File("[Monitor]\nFilterSitesForUI=" + unencodable + "\n")},
      {"ansi_non_ascii", AnsiFile("[Monitor]\r\n"), "*.é.example", true,
       AnsiFile("[Monitor]\nFilterSitesForUI=*.é.example\n")},
      {"ansi_beyond_its_code_page", AnsiFile("[Monitor]\r\n"), unencodable, false, AnsiFile("[Monitor]\r\n")},
  };
  // One host serves all cases. Each case rewrites config.ini first, so the encoding is judged from
  // the file on every write.
  Host host(tree_);
  for (const auto& c : cases) {
    WriteFile(Config(), c.before);
    const std::string params = "\"MonitorDomain\",\"" + c.value + "\"";
    EXPECT_EQ(host.Ask(Call("SetFilters", params)),
              Answer("SetFilters", params, c.written ? TextValue("\"" + c.value + "\"") : kFalse))
        << c.name;
    // A write keeps the byte-order mark or its absence and uses LF. A refused write leaves the
    // CRLF file unchanged byte for byte.
    EXPECT_EQ(ReadFile(Config()), std::optional<std::string>(c.after)) << c.name;
    // Only written values are read back, through the read-form selector.
    if (c.written) {
      EXPECT_EQ(host.Ask(Call("GetFiters", R"("MonitorDemain")")),
                Answer("GetFiters", R"("MonitorDemain")", TextValue("\"" + c.value + "\"")))
          << c.name;
    }
  }
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
