/*
 * Bridges the host's automation interface to COM. WinAutomation turns a ProgID into a braced CLSID
 * string, creates an in-process server's IDispatch from that string, and keeps a per-thread stack
 * so that each Uninitialize undoes only what its matching Initialize entered. ComObject owns one
 * IDispatch reference, resolves method names to dispatch ids, and invokes methods by id. On each
 * call, VariantArgs turns the host's Variant arguments into COM VARIANTs and FromVariant turns the
 * result back.
 */
#include "platform/win/automation_win.h"

#include <windows.h>
#include <oleauto.h>

#include "platform/win/win_text.h"

namespace zq {
namespace {

// Arguments as COM wants them, released when the call is over.
class VariantArgs {
 public:
  // Every VARIANT is VariantInit-ed first, so the destructor's VariantClear is valid even for an
  // argument type that matches neither branch and stays empty. Strings are copied into BSTRs with
  // their explicit length, so embedded nulls survive, and the destructor's VariantClear frees
  // them.
  explicit VariantArgs(const std::vector<Variant>& args) : variants_(args.size()) {
    for (size_t i = 0; i < args.size(); ++i) {
      VariantInit(&variants_[i]);
      if (args[i].type == Variant::Type::kInt32) {
        // VT_INT, the kind the agent's methods declare.
        variants_[i].vt = VT_INT;
        variants_[i].intVal = args[i].int_value;
      } else if (args[i].type == Variant::Type::kString) {
        variants_[i].vt = VT_BSTR;
        variants_[i].bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(args[i].text.data()),
                                                 static_cast<UINT>(args[i].text.size()));
      }
    }
  }
  VariantArgs(const VariantArgs&) = delete;
  VariantArgs& operator=(const VariantArgs&) = delete;
  ~VariantArgs() {
    for (VARIANT& variant : variants_) VariantClear(&variant);
  }
  // Null with no arguments, which DISPPARAMS pairs with a count of zero.
  VARIANT* data() { return variants_.empty() ? nullptr : variants_.data(); }
  UINT size() const { return static_cast<UINT>(variants_.size()); }

 private:
  std::vector<VARIANT> variants_;
};

// A result as our Variant: strings and 32-bit integers as they are, other
// integers and booleans as 32-bit integers, anything else empty.
Variant FromVariant(VARIANT& result) {
  // A null BSTR stands for an empty string, so it is never read through.
  if (result.vt == VT_BSTR) {
    const OLECHAR* text = result.bstrVal;
    return Variant::String(text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(result.bstrVal))
                                : std::u16string());
  }
  // VT_INT is read through lVal as well: both are 32-bit members of the same union.
  if (result.vt == VT_I4 || result.vt == VT_INT) return Variant::Int32(result.lVal);
  VARIANT converted;
  VariantInit(&converted);
  Variant value;
  // Other types are converted to VT_I4. For example, a VT_BOOL true (-1) becomes Int32(-1). When
  // the conversion fails, the result stays empty.
  if (SUCCEEDED(VariantChangeType(&converted, &result, 0, VT_I4))) value = Variant::Int32(converted.lVal);
  VariantClear(&converted);
  return value;
}

class ComObject : public AutomationObject {
 public:
  explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  ~ComObject() override { dispatch_->Release(); }

  // GetIDsOfNames takes non-const names, hence the mutable wide copy. An unknown name gives
  // nullopt.
  std::optional<int32_t> GetIdOfName(std::u16string_view name) override {
    std::wstring wide = WinWide(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = 0;
    if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return std::nullopt;
    return static_cast<int32_t>(id);
  }

  // IDispatch::Invoke takes its arguments last to first, so the caller's vector is passed in that
  // order unchanged. No named arguments are sent.
  Status Invoke(int32_t id, const std::vector<Variant>& args_last_to_first, Variant* result) override {
    VariantArgs args(args_last_to_first);
    DISPPARAMS params{args.data(), nullptr, args.size(), 0};
    VARIANT out;
    VariantInit(&out);
    EXCEPINFO exception{};
    UINT bad_argument = 0;
    const HRESULT hr =
        dispatch_->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, &out, &exception, &bad_argument);
    // The exception strings go unread but must still be freed. A field that Invoke left null is
    // fine, because SysFreeString accepts null.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (FAILED(hr)) {
      VariantClear(&out);
      // The HRESULT is printed as unsigned decimal; for example, 0x80020006 appears as 2147614726.
      return Status::Failed("invoke " + std::to_string(id) + ": HRESULT " + std::to_string(static_cast<uint32_t>(hr)));
    }
    if (result != nullptr) *result = FromVariant(out);
    VariantClear(&out);
    return Status::Ok();
  }

 private:
  IDispatch* dispatch_;
};

}  // namespace

std::optional<std::string> WinAutomation::ClassIdFromProgId(std::u16string_view prog_id) {
  const std::wstring wide = WinWide(prog_id);
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(wide.c_str(), &clsid))) return std::nullopt;
  wchar_t text[64];
  // StringFromGUID2 returns 0 when the buffer is too small; 64 characters is more than the braced
  // form needs.
  if (StringFromGUID2(clsid, text, 64) == 0) return std::nullopt;
  return WideToUtf8(text);
}

// Whether each open Initialize of this thread, innermost last, entered COM:
// one that met another apartment model must not be matched by
// CoUninitialize.
namespace {
thread_local std::vector<bool> entered_com;
}  // namespace

// Both S_OK and S_FALSE count as entered and must be balanced. A clash of apartment models fails
// and is recorded as false.
void WinAutomation::Initialize() { entered_com.push_back(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }

void WinAutomation::Uninitialize() {
  // An Uninitialize with no open Initialize is ignored.
  if (entered_com.empty()) return;
  if (entered_com.back()) CoUninitialize();
  entered_com.pop_back();
}

std::unique_ptr<AutomationObject> WinAutomation::CreateInstance(const std::string& class_id) {
  std::wstring wide = WinWide(Utf8ToWide(class_id));
  CLSID clsid;
  if (FAILED(CLSIDFromString(wide.data(), &clsid))) return nullptr;
  IDispatch* dispatch = nullptr;
  // A success that still leaves a null pointer is treated as failure. The ComObject takes over
  // this reference.
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch))) ||
      dispatch == nullptr) {
    return nullptr;
  }
  return std::make_unique<ComObject>(dispatch);
}

}  // namespace zq
