/*
 * Builds in-memory automation objects. Each object writes "Create", every name lookup, every call
 * with its arguments and "Release" into the owning MemoryAutomation's `calls`. A method's ID is
 * its index in the owner's `methods`. Invoke asks the owner's `answer` to fill the result, or to
 * refuse the call.
 */
#include "base/utf16.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

std::string Describe(const Variant& value) {
  switch (value.type) {
    case Variant::Type::kEmpty:
      return "empty";
    case Variant::Type::kInt32:
      return std::to_string(value.int_value);
    case Variant::Type::kString:
      return "\"" + WideToUtf8(value.text) + "\"";
  }
  // Reached only for a type value that no case names.
  return "";
}

class MemoryObject : public AutomationObject {
 public:
  explicit MemoryObject(MemoryAutomation& owner) : owner_(owner) { owner_.calls.push_back("Create"); }
  ~MemoryObject() override { owner_.calls.push_back("Release"); }

  std::optional<int32_t> GetIdOfName(std::u16string_view name) override {
    owner_.calls.push_back("Lookup " + WideToUtf8(name));
    for (size_t i = 0; i < owner_.methods.size(); ++i) {
      // The first match wins, so a repeated name always gets the lower index.
      if (owner_.methods[i] == name) return static_cast<int32_t>(i);
    }
    return std::nullopt;
  }

  Status Invoke(int32_t id, const std::vector<Variant>& args_last_to_first, Variant* result) override {
    // Arguments arrive last to first and are reversed. For example, {b, a} is recorded as "M(a,
    // b)", and `answer` sees them in written order.
    const std::vector<Variant> args(args_last_to_first.rbegin(), args_last_to_first.rend());
    // at throws for an ID outside `methods`, including a negative one, which the cast makes huge.
    const std::u16string& method = owner_.methods.at(static_cast<size_t>(id));
    std::string call = WideToUtf8(method) + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + Describe(args[i]);
    owner_.calls.push_back(call + ")");
    // A false answer becomes a failed Status; the call has already been recorded.
    if (!owner_.answer(method, args, result)) return Status::Failed("invoke " + WideToUtf8(method) + ": refused");
    return Status::Ok();
  }

 private:
  MemoryAutomation& owner_;
};

}  // namespace

// The class name is ignored. Each call makes a new object that holds a reference to this
// MemoryAutomation, which must outlive it.
std::unique_ptr<AutomationObject> MemoryAutomation::CreateInstance(const std::string&) {
  return std::make_unique<MemoryObject>(*this);
}

}  // namespace zq
