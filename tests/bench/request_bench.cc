// Micro-benchmarks of the per-request path: a request text parsed,
// dispatched and answered with its reply text, on the real platform over a
// BHO folder of its own; and the parsed copies of the shared INI files,
// found unchanged or read again. Not a test: run it with scripts/microbench.sh.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/dispatcher.h"
#include "host/host_context.h"
#include "platform/platform.h"
#include "platform/profile_cache.h"

namespace zq {
namespace {

// A scratch XDG_DATA_HOME with the shared configuration in its BHO folder,
// removed at exit.
class BhoTree {
 public:
  BhoTree() {
    const char* temp = getenv("TMPDIR");
    root_ = std::string(temp && *temp ? temp : "/tmp") + "/zq-microbench-XXXXXX";
    if (mkdtemp(root_.data()) == nullptr) std::abort();
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    bho_ = root_ + "/Quorrel Network/Quorrel/BHO";
    std::filesystem::create_directories(bho_);
    Write("config.ini",
          "[Monitor]\nConfigWatch_Browser=1\nShortcutMonitor=0\nWatchTraditionLink=1\n"
          "FilterSitesForUI=*.webmail.example\n"
          "ExtendNames=.asf;.avi;.exe;.iso;.mp3;.mpeg;.mpg;.mpga;.ra;.rar;.rm;.rmvb;.tar;.wma;.wmp;.wmv;.mov;"
          ".zip;.3gp;.chm;.mdf;.torrent;.jar;.msi;.arj;.bin;.dll;.psd;.hqx;.sit;.lzh;.gz;.tgz;.xlsx;.xls;.doc;"
          ".docx;.ppt;.pptx;.flv;.swf;.mkv;.tp;.ts;.flac;.ape;.wav;.aac;.txt;.dat;.7z;.ttf;.bat;.jm;.jmx;.pdf;"
          ".mp4;.apk;.ipa;.epub;.mobi;.deb;.sisx;.cab;\n"
          "[EMuleGenericSettings]\nEMuleWatchLink=1\n[MagnetGenericSettings]\nMagnetWatchLink=1\n");
    Write("VelmorBhoFileterConfig.ini",
          "[Monitor]\nFilterSitesForUI=*.video.example\nDownPatternCount=1\nUrlPattern0=*/download/*\n"
          "RefUrlPattern0=\nDownFilterPatternCount=1\nUrlFilterPattern0=*.example.com/ads/*\n");
    // Files changed within the last two seconds are read at every use, so
    // the copies are kept only once these have settled.
    sleep(3);
  }
  ~BhoTree() { std::filesystem::remove_all(root_); }

  std::string Path(const std::string& name) const { return bho_ + "/" + name; }

 private:
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }

  std::string root_;
  std::string bho_;
};

BhoTree& Tree() {
  static BhoTree tree;
  return tree;
}

// What the reader thread has: the platform, the process-wide objects and
// the view's host settings.
struct Conversation {
  Conversation() : system(MakeSystemPlatform()), host(system->platform()), settings(host.platform) {}
  std::unique_ptr<SystemPlatform> system;
  HostContext host;
  CHostSettings settings;
  CommandContext commands{host, settings};
};

void RunRequest(benchmark::State& state, const std::string& request) {
  Tree();
  Conversation conversation;
  for (auto _ : state) {
    DispatchResult result = DispatchRequest(request, conversation.commands);
    benchmark::DoNotOptimize(result);
  }
}

void BM_GetPluginEnabled(benchmark::State& state) { RunRequest(state, R"({"funcName":"GetPluginEnabled"})"); }
BENCHMARK(BM_GetPluginEnabled);

void BM_IsDownloadURL(benchmark::State& state) {
  RunRequest(state, R"({"funcName":"IsDownloadURL","paramters":["https://example.com/files/setup-1.2.3.exe",)"
                    R"("","https://example.com/downloads/"]})");
}
BENCHMARK(BM_IsDownloadURL);

// A plain web link that passes every rule: all five reads of config.ini.
void BM_IsDownloadURLTakenOver(benchmark::State& state) {
  RunRequest(state, R"({"funcName":"IsDownloadURL","paramters":["http://downloads.example.org/setup.zip",)"
                    R"("","http://example.org/"]})");
}
BENCHMARK(BM_IsDownloadURLTakenOver);

void BM_ConfigSnapshotHit(benchmark::State& state) {
  const std::string path = Tree().Path("config.ini");
  Conversation conversation;
  ProfileCache cache(conversation.host.platform.files, conversation.host.platform.profile_codec);
  for (auto _ : state) benchmark::DoNotOptimize(cache.Load(path));
}
BENCHMARK(BM_ConfigSnapshotHit);

void BM_ConfigSnapshotMiss(benchmark::State& state) {
  const std::string path = Tree().Path("config.ini");
  Conversation conversation;
  ProfileCache cache(conversation.host.platform.files, conversation.host.platform.profile_codec);
  for (auto _ : state) {
    cache.Forget(path);
    benchmark::DoNotOptimize(cache.Load(path));
  }
}
BENCHMARK(BM_ConfigSnapshotMiss);

}  // namespace
}  // namespace zq

BENCHMARK_MAIN();
