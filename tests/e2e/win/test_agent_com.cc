// A download manager agent for the Windows tests: an in-process COM server
// whose one class is an IDispatch object with the agent's methods. The
// tests register it under the agent's ProgID. It appends every call it gets,
// as one JSON line with the locale it was given, to the file named by
// %QA_TEST_LOG%, and answers as the tests tell it through the environment,
// which the host inherits:
//   QA_TEST_PEER_ID      the text GetInfo answers; "int:N" answers the number N
//   QA_TEST_COMMIT       what CommitTasks4 answers (default 1)
//   QA_TEST_FAIL_INVOKE  a method whose calls fail
//   QA_TEST_MISSING_NAME a method the agent does not know
//   QA_TEST_NOISE        when set, every call also prints to the standard
//                        output, through the C runtime and the Win32 handle
// Integers are taken as VT_INT, the kind the methods declare; any other
// argument kind, VT_I4 among them, is logged as "(vt N)".
#include <windows.h>
#include <oleauto.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const wchar_t* const kMethods[] = {L"GetInfo", L"AddTask4", L"CommitTasks4", L"CancelTasks"};
constexpr DISPID kCommitTasks4 = 2;
constexpr DISPID kGetInfo = 0;

// {5A1B2C3D-0000-4000-8000-00000000AB01}, as in the registration.
const CLSID kAgentClassId = {0x5a1b2c3d, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xab, 0x01}};

volatile LONG live_objects = 0;

std::string Utf8(const wchar_t* text, size_t units) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring Setting(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD units = GetEnvironmentVariableW(name, value, 1024);
  return units > 0 && units < 1024 ? std::wstring(value, units) : std::wstring();
}

void Log(const Json::Value& entry) {
  const std::wstring path = Setting(L"QA_TEST_LOG");
  if (path.empty()) return;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string line = Json::writeString(builder, entry) + "\n";
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

Json::Value Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_INT:
      return value.intVal;
    case VT_BSTR:
      return Utf8(value.bstrVal, SysStringLen(value.bstrVal));
    default:
      return "(vt " + std::to_string(value.vt) + ")";
  }
}

// What a careless library in the host's process might print.
void PrintNoise() {
  std::printf("agent noise on stdout\n");
  std::fflush(stdout);
  static const char kNoise[] = "\x05\x00\x00\x00noise";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kNoise, sizeof kNoise - 1, &written, nullptr);
}

class Agent : public IDispatch {
 public:
  Agent() { InterlockedIncrement(&live_objects); }
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;
  virtual ~Agent() {
    Json::Value entry;
    entry["call"] = "release";
    Log(entry);
    InterlockedDecrement(&live_objects);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count != 1) return E_INVALIDARG;
    Json::Value entry;
    entry["call"] = "lookup";
    entry["name"] = Utf8(names[0], wcslen(names[0]));
    entry["locale"] = static_cast<Json::UInt>(locale);
    Log(entry);
    ids[0] = DISPID_UNKNOWN;
    if (Setting(L"QA_TEST_MISSING_NAME") == names[0]) return DISP_E_UNKNOWNNAME;
    for (DISPID i = 0; i < 4; ++i) {
      if (wcscmp(kMethods[i], names[0]) == 0) {
        ids[0] = i;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (id < 0 || id > 3) return DISP_E_MEMBERNOTFOUND;
    if ((flags & DISPATCH_METHOD) == 0 || params == nullptr) return DISP_E_MEMBERNOTFOUND;
    const std::wstring method = kMethods[id];
    Json::Value entry;
    entry["call"] = "invoke";
    entry["method"] = Utf8(method.data(), method.size());
    entry["locale"] = static_cast<Json::UInt>(locale);
    entry["received"] = Json::Value(Json::arrayValue);  // as passed: last argument first
    for (UINT i = 0; i < params->cArgs; ++i) entry["received"].append(Describe(params->rgvarg[i]));
    Log(entry);
    if (!Setting(L"QA_TEST_NOISE").empty()) PrintNoise();
    if (Setting(L"QA_TEST_FAIL_INVOKE") == method) return E_FAIL;
    if (result == nullptr) return S_OK;
    VariantInit(result);
    if (id == kGetInfo) {
      const std::wstring answer = Setting(L"QA_TEST_PEER_ID");
      if (answer.rfind(L"int:", 0) == 0) {
        result->vt = VT_I4;
        result->lVal = _wtoi(answer.c_str() + 4);
      } else {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(answer.data(), static_cast<UINT>(answer.size()));
      }
    } else if (id == kCommitTasks4) {
      const std::wstring commit = Setting(L"QA_TEST_COMMIT");
      result->vt = VT_I4;
      result->lVal = commit.empty() ? 1 : _wtoi(commit.c_str());
    }
    return S_OK;
  }

 private:
  volatile LONG references_ = 1;
};

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // One static factory: its count does not matter.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Json::Value entry;
    entry["call"] = "create";
    Log(entry);
    Agent* agent = new Agent();
    const HRESULT hr = agent->QueryInterface(iid, out);
    agent->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&live_objects);
    } else {
      InterlockedDecrement(&live_objects);
    }
    return S_OK;
  }
};

Factory factory;

}  // namespace

// Exported undecorated through test_agent_com.def.
extern "C" {

STDAPI DllGetClassObject(REFCLSID class_id, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(class_id, kAgentClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() { return live_objects == 0 ? S_OK : S_FALSE; }

}  // extern "C"
