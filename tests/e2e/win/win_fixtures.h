// What the Windows end-to-end tests put around the host: environment
// entries it inherits, registry values of the 32-bit view restored
// afterwards, and the test agent registered under the agent's ProgID with
// what it was asked read back. Every fixture undoes its change when it is
// destroyed; none is safe to share between threads.
#ifndef ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_
#define ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/request_texts.h"

namespace zq {

// An environment entry of this process, which the hosts it starts inherit;
// the old value comes back at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::wstring& name, const std::wstring& value) : name_(name) {
    wchar_t old[4096];
    const DWORD units = GetEnvironmentVariableW(name.c_str(), old, 4096);
    if (units > 0 && units < 4096) old_ = std::wstring(old, units);
    SetEnvironmentVariableW(name.c_str(), value.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

// Registry keys in the 32-bit view, where the 32-bit host looks.
inline bool SetRegistryValue(HKEY root, const std::wstring& key, const wchar_t* name, DWORD type, const void* data,
                             DWORD bytes) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool set = RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return set;
}

inline bool SetRegistryString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  return SetRegistryValue(root, key, name, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

inline void DeleteRegistryTree(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return;
  RegDeleteTreeW(opened, nullptr);
  RegCloseKey(opened);
  RegDeleteKeyExW(root, key.c_str(), KEY_WOW64_32KEY, 0);
}

// One registry value set for a test; the value it replaced, or its absence,
// is restored at the end.
class ScopedRegistryValue {
 public:
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD type, const void* data, DWORD bytes)
      : root_(root), key_(std::move(key)), name_(std::move(name)) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) == ERROR_SUCCESS) {
      DWORD size = 0;
      if (RegQueryValueExW(opened, name_.c_str(), nullptr, &old_type_, nullptr, &size) == ERROR_SUCCESS) {
        old_.emplace(size, '\0');
        RegQueryValueExW(opened, name_.c_str(), nullptr, &old_type_, reinterpret_cast<BYTE*>(old_->data()), &size);
        old_->resize(size);
      }
      RegCloseKey(opened);
    }
    EXPECT_TRUE(SetRegistryValue(root_, key_, name_.c_str(), type, data, bytes)) << Utf8FromWide(key_ + L"\\" + name_);
  }
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD number)
      : ScopedRegistryValue(root, std::move(key), std::move(name), REG_DWORD, &number, sizeof number) {}
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, const std::wstring& text)
      : ScopedRegistryValue(root, std::move(key), std::move(name), REG_SZ, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) {}
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;
  ~ScopedRegistryValue() {
    if (old_) {
      SetRegistryValue(root_, key_, name_.c_str(), old_type_, old_->data(), static_cast<DWORD>(old_->size()));
      return;
    }
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return;
    RegDeleteValueW(opened, name_.c_str());
    RegCloseKey(opened);
  }

 private:
  HKEY root_;
  std::wstring key_;
  std::wstring name_;
  DWORD old_type_ = 0;
  std::optional<std::string> old_;
};

// The folder of this process's temporary files, with its trailing
// backslash.
inline std::string TempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD units = GetTempPathW(MAX_PATH + 1, path);
  return Utf8FromWide(std::wstring(path, units));
}

// The test agent (tests/e2e/win/test_agent_com.cc) registered as the download
// manager registers its agent, for the life of this object, with its
// answers set by `settings` ("QA_TEST_...=value" entries). Hosts started
// meanwhile inherit the settings and the log's name.
class RegisteredTestAgent {
 public:
  static constexpr wchar_t kClassId[] = L"{5A1B2C3D-0000-4000-8000-00000000AB01}";

  explicit RegisteredTestAgent(const std::vector<std::string>& settings = {})
      : log_(TempFolder() + "zq-agent-calls.jsonl"), log_entry_(L"QA_TEST_LOG", WideFromUtf8(log_)) {
    DeleteFileW(WideFromUtf8(log_).c_str());
    for (const char* name :
         {"QA_TEST_PEER_ID", "QA_TEST_COMMIT", "QA_TEST_FAIL_INVOKE", "QA_TEST_MISSING_NAME", "QA_TEST_NOISE"}) {
      SetEnvironmentVariableA(name, nullptr);
    }
    for (const std::string& entry : settings) {
      const size_t equals = entry.find('=');
      SetEnvironmentVariableW(WideFromUtf8(entry.substr(0, equals)).c_str(), WideFromUtf8(entry.substr(equals + 1)).c_str());
    }
    EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, L"QuorrelAgent.Agent\\CLSID", nullptr, kClassId));
    const std::wstring server = std::wstring(L"CLSID\\") + kClassId + L"\\InprocServer32";
    EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, server, nullptr, WideFromUtf8(SystemPath(ZQ_TEST_AGENT_PATH))));
    EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, server, L"ThreadingModel", L"Apartment"));
  }
  RegisteredTestAgent(const RegisteredTestAgent&) = delete;
  RegisteredTestAgent& operator=(const RegisteredTestAgent&) = delete;
  ~RegisteredTestAgent() {
    DeleteRegistryTree(HKEY_CLASSES_ROOT, L"QuorrelAgent.Agent");
    DeleteRegistryTree(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kClassId);
    for (const char* name :
         {"QA_TEST_PEER_ID", "QA_TEST_COMMIT", "QA_TEST_FAIL_INVOKE", "QA_TEST_MISSING_NAME", "QA_TEST_NOISE"}) {
      SetEnvironmentVariableA(name, nullptr);
    }
    DeleteFileW(WideFromUtf8(log_).c_str());
  }

  // The calls the agent logged, in order (ParseAgentCalls).
  Calls AgentCalls() const { return ParseAgentCalls(ReadFile(log_).value_or("")); }

 private:
  std::string log_;
  ScopedEnvironment log_entry_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_
