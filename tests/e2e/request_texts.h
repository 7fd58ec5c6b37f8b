// Requests, replies and agent calls as the end-to-end tests of both
// platforms write them: plain text and JSON, no process or file of their
// own, so that the Linux and the Windows tests state the same exchanges.
#ifndef ZQ_TESTS_E2E_REQUEST_TEXTS_H_
#define ZQ_TESTS_E2E_REQUEST_TEXTS_H_

#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

namespace zq {

// One line of JSON, non-ASCII text as it is.
inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  return Json::writeString(compact, value);
}

// A request with its parameters as JSON text, and the reply that carries
// them with `result`.
inline std::string Call(const std::string& name, const std::string& params) {
  return R"({"funcName":")" + name + R"(","paramters":[)" + params + "]}";
}
inline std::string Answer(const std::string& name, const std::string& params, const std::string& result) {
  return R"({"funcName":")" + name + R"(","paramters":[)" + params + R"(],"result":)" + result + "}";
}

inline constexpr char kTrue[] = R"([{"retVal":true}])";
inline constexpr char kFalse[] = R"([{"retVal":false}])";

inline std::string BoolValue(bool value) {
  return std::string(R"([{"retVal":true},{"value":)") + (value ? "true" : "false") + "}]";
}
inline std::string TextValue(const std::string& json_text) {
  return R"([{"retVal":true},{"value":)" + json_text + "}]";
}

// The monitor settings' default texts.
inline const std::string kDefaultExtensions =
    ".asf;.avi;.exe;.iso;.mp3;.mpeg;.mpg;.mpga;.ra;.rar;.rm;.rmvb;.tar;.wma;.wmp;.wmv;.mov;.zip;.3gp;.chm;"
    ".mdf;.torrent;.jar;.msi;.arj;.bin;.dll;.psd;.hqx;.sit;.lzh;.gz;.tgz;.xlsx;.xls;.doc;.docx;.ppt;.pptx;"
    ".flv;.swf;.mkv;.tp;.ts;.flac;.ape;.wav;.aac;.txt;.dat;.7z;.ttf;.bat;.jm;.jmx;.pdf;.mp4;.apk;.ipa;"
    ".epub;.mobi;.deb;.sisx;.cab;";
inline const std::string kSingle = "*.webmail.example";
inline const std::string kLegacy =
    "*.mail.example.com||*.inbox.example.net||*.letters.example||*.post.example.org||*.webmail.example||"
    "*.mx.test";

// The hand-off: the field marker, the request, and the agent's calls.
using Calls = std::vector<std::string>;

inline const std::string kTaskMarker = "#@$@#";

inline std::string DownloadRequest(const std::string& text) {
  Json::Value request;
  request["funcName"] = "DownLoadByQuorrel";
  request["paramters"].append(text);
  return CompactJson(request);
}

// An AddTask4 call as the agent logs it, arguments in declared order.
inline std::string AddTask(const std::string& url, const std::string& f2, const std::string& f3,
                           const std::string& header, const std::string& f4, const std::string& f5,
                           const std::string& f6) {
  Json::Value args(Json::arrayValue);
  for (const Json::Value& arg : {Json::Value(url), Json::Value(f2), Json::Value(""), Json::Value(f3),
                                 Json::Value(header), Json::Value(-1), Json::Value(0), Json::Value(-1),
                                 Json::Value(f4), Json::Value(f6), Json::Value(f5)}) {
    args.append(arg);
  }
  return "AddTask4" + CompactJson(args);
}

// One hand-off connection: the look-ups, `invoked`, the release.
inline Calls Batch(const Calls& invoked) {
  Calls calls = {"create", "lookup AddTask4", "lookup CommitTasks4", "lookup CancelTasks"};
  calls.insert(calls.end(), invoked.begin(), invoked.end());
  calls.push_back("release");
  return calls;
}

// The test agent's log, one JSON object a line, as "create", "lookup NAME",
// "release" and "METHOD" followed by the arguments in declared order (the
// agent receives them last to first).
inline Calls ParseAgentCalls(const std::string& log) {
  Calls calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    Json::Value entry;
    Json::Reader().parse(line, entry);
    const std::string call = entry["call"].asString();
    if (call == "lookup") {
      calls.push_back("lookup " + entry["name"].asString());
    } else if (call == "invoke") {
      Json::Value declared(Json::arrayValue);
      const Json::Value& received = entry["received"];
      for (Json::ArrayIndex i = received.size(); i > 0; --i) declared.append(received[i - 1]);
      calls.push_back(entry["method"].asString() + CompactJson(declared));
    } else {
      calls.push_back(call);
    }
  }
  return calls;
}

// The statistic's request, and the start of the URL it sends.
inline const std::string kStatPrefix = "http://stat.quorrel.example:8080/?aid=1021&id=869&";

inline std::string Stat(const std::string& source, const std::string& name_json) {
  return R"({"funcName":"SendBhoLaunchSourceStat","paramters":[)" + source + "," + name_json + "]}";
}

}  // namespace zq

#endif  // ZQ_TESTS_E2E_REQUEST_TEXTS_H_
