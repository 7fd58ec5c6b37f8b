// Requests, replies and agent calls as the end-to-end tests of both
// platforms write them: plain text and JSON, no process or file of their
// own, so that the Linux and the Windows tests state the same exchanges.
#ifndef ZQ_TESTS_E2E_REQUEST_TEXTS_H_
#define ZQ_TESTS_E2E_REQUEST_TEXTS_H_

#include <json/json.h>

#include <sstream>
#include <string>
#include <utility>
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

// The one result object of a reply; null when the reply is not one.
inline Json::Value SingleResult(const std::string& reply) {
  Json::Value parsed;
  if (!Json::Reader().parse(reply, parsed) || !parsed.isObject() || !parsed["result"].isArray() ||
      parsed["result"].size() != 1) {
    return Json::Value();
  }
  return parsed["result"][0];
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

// Hand-off texts, each with the calls that its AddTask4 and the end of its
// batch make, the agent answering every call and committing with 1.
struct HandOffCase {
  const char* name;
  std::string text;
  Calls invoked;
};

inline std::vector<HandOffCase> HandOffCases() {
  const std::string& m = kTaskMarker;
  const std::string long_first(4095, 'u');
  return {
      {"single_url", "http://x.example/\xC3\xA9.zip",
       {AddTask("http://x.example/\xC3\xA9.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"first_field_of_4095", long_first + m + "1" + m,
       {AddTask(long_first + m + "1" + m, "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"count_zero", "H" + m + "0" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_without_digits", "H" + m + "two" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_three_two_tasks",
       "H" + m + "3" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "h", "i", "H", "d", "e", "f"), "CancelTasks[]"}},
      {"count_one_two_tasks",
       "H" + m + "1" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"fields_carried_over",
       "H" + m + "2" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "null" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "", "i", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"null_on_fields_2_and_3", "H" + m + "1" + m + "u" + m + "null" + m + "null" + m,
       {AddTask("u", "", "null", "H", "", "", ""), "CommitTasks4[0,0]"}},
  };
}

// Agent settings ("QA_TEST_...=value") for "GetQuorrelInfo", with the
// peer ID it reports and the agent's calls.
struct PeerIdCase {
  const char* name;
  std::vector<std::string> settings;
  std::string peer_id;
  Calls calls;
};

inline std::vector<PeerIdCase> PeerIdCases() {
  const Calls asked = {"create", "lookup GetInfo", R"(GetInfo["PeerID"])", "release"};
  return {
      {"text", {"QA_TEST_PEER_ID=0123456789ABCDEF"}, "0123456789ABCDEF", asked},
      {"not_text", {"QA_TEST_PEER_ID=int:42"}, "", asked},
      {"failing_call", {"QA_TEST_PEER_ID=X", "QA_TEST_FAIL_INVOKE=GetInfo"}, "", asked},
      {"unknown_name", {"QA_TEST_MISSING_NAME=GetInfo"}, "", {"create", "lookup GetInfo", "release"}},
  };
}

// The request target of an HTTP request head: its first line's second word.
inline std::string RequestTarget(const std::string& head) {
  const size_t start = head.find(' ');
  if (start == std::string::npos) return "";
  const size_t end = head.find(' ', start + 1);
  return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

inline std::vector<std::string> Targets(const std::vector<std::string>& heads) {
  std::vector<std::string> targets;
  for (const std::string& head : heads) targets.push_back(RequestTarget(head));
  return targets;
}

// The statistic's request, and the start of the URL it sends.
inline const std::string kStatPrefix = "http://stat.quorrel.example:8080/?aid=1021&id=869&";

inline std::string Stat(const std::string& source, const std::string& name_json) {
  return R"({"funcName":"SendBhoLaunchSourceStat","paramters":[)" + source + "," + name_json + "]}";
}

// Statistics posted one after the other (launch source and name as JSON),
// without a manager, and the URLs they send in that order: the last is
// refused, its launch source being text.
inline const std::vector<std::pair<std::string, std::string>> kPostedStatistics = {
    {"1", R"("setup.zip")"}, {"2", R"("archive.tar.gz")"}, {"3", R"("no-dot")"},
    {"-5", R"("ends.")"},    {"7", "\"a. %\xC3\xA9&=#?'/\""}, {R"("8")", R"("text source.zip")"},
};
inline const std::vector<std::string> kSentStatistics = {
    kStatPrefix + "val1=1&val2=.zip&val3=&val4=",
    kStatPrefix + "val1=2&val2=.gz&val3=&val4=",
    kStatPrefix + "val1=3&val2=&val3=&val4=",
    kStatPrefix + "val1=-5&val2=.&val3=&val4=",
    kStatPrefix + "val1=7&val2=.%20%25%C3%A9&=#?'/&val3=&val4=",
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_REQUEST_TEXTS_H_
