// A download manager agent for the tests: a real shared library that the
// host loads through the registry. It appends every call it gets, as one
// JSON line, to the file named by $QA_TEST_LOG, and answers as the tests
// tell it through the environment:
//   QA_TEST_PEER_ID      the text GetInfo answers; "int:N" answers the number N
//   QA_TEST_COMMIT       what CommitTasks4 answers (default 1)
//   QA_TEST_FAIL_INVOKE  a method whose calls fail
//   QA_TEST_MISSING_NAME a method the agent does not know
//   QA_TEST_CHECK_SETUP  the text CheckSetup answers
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/automation_abi.h"

struct qa_object {
  std::string answer;  // keeps a string result alive until the next call
};

namespace {

const char* const kMethods[] = {"GetInfo", "AddTask4", "CommitTasks4", "CancelTasks", "CheckSetup"};
constexpr int32_t kMethodCount = static_cast<int32_t>(sizeof(kMethods) / sizeof(kMethods[0]));

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void Log(const Json::Value& entry) {
  const std::string path = Setting("QA_TEST_LOG");
  if (path.empty()) return;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::ofstream(path, std::ios::app) << Json::writeString(builder, entry) << "\n";
}

Json::Value Describe(const qa_variant& value) {
  switch (value.type) {
    case QA_VT_INT32:
      return value.int_value;
    case QA_VT_STRING:
      return std::string(value.text, value.text_bytes);
    default:
      return Json::Value();
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) qa_object* qa_create_object(const char* class_id) {
  Json::Value entry;
  entry["call"] = "create";
  entry["classId"] = class_id;
  Log(entry);
  return new qa_object();
}

__attribute__((visibility("default"))) int32_t qa_get_id_of_name(qa_object*, const char* name, int32_t* id) {
  Json::Value entry;
  entry["call"] = "lookup";
  entry["name"] = name;
  Log(entry);
  if (Setting("QA_TEST_MISSING_NAME") == name) return -1;
  for (int32_t i = 0; i < kMethodCount; ++i) {
    if (std::strcmp(kMethods[i], name) == 0) {
      *id = i;
      return 0;
    }
  }
  return -1;
}

__attribute__((visibility("default"))) int32_t qa_invoke(qa_object* object, int32_t id, const qa_variant* args,
                                                         uint32_t arg_count, qa_variant* result) {
  if (id < 0 || id >= kMethodCount) return -1;
  const std::string method = kMethods[id];
  Json::Value entry;
  entry["call"] = "invoke";
  entry["method"] = method;
  entry["received"] = Json::Value(Json::arrayValue);  // as passed: last argument first
  for (uint32_t i = 0; i < arg_count; ++i) entry["received"].append(Describe(args[i]));
  Log(entry);
  if (Setting("QA_TEST_FAIL_INVOKE") == method) return -1;
  if (result == nullptr) return 0;
  *result = qa_variant{QA_VT_EMPTY, 0, nullptr, 0};
  if (method == "GetInfo") {
    object->answer = Setting("QA_TEST_PEER_ID");
    if (object->answer.rfind("int:", 0) == 0) {
      *result = qa_variant{QA_VT_INT32, std::atoi(object->answer.c_str() + 4), nullptr, 0};
    } else {
      *result = qa_variant{QA_VT_STRING, 0, object->answer.c_str(), static_cast<uint32_t>(object->answer.size())};
    }
  } else if (method == "CheckSetup") {
    object->answer = Setting("QA_TEST_CHECK_SETUP");
    *result = qa_variant{QA_VT_STRING, 0, object->answer.c_str(), static_cast<uint32_t>(object->answer.size())};
  } else if (method == "CommitTasks4") {
    const std::string commit = Setting("QA_TEST_COMMIT");
    *result = qa_variant{QA_VT_INT32, commit.empty() ? 1 : std::atoi(commit.c_str()), nullptr, 0};
  }
  return 0;
}

__attribute__((visibility("default"))) void qa_release(qa_object* object) {
  Json::Value entry;
  entry["call"] = "release";
  Log(entry);
  delete object;
}

}  // extern "C"
