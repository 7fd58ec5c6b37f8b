// In-process automation objects, reached by late binding: a class id found
// from a ProgID, an object created from the shared library registered for
// it, methods looked up by name and invoked with positional arguments.
#ifndef ZQ_PLATFORM_AUTOMATION_H_
#define ZQ_PLATFORM_AUTOMATION_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace zq {

struct Variant {
  enum class Type { kEmpty, kInt32, kString };

  static Variant Int32(int32_t value) { return {Type::kInt32, value, {}}; }
  static Variant String(std::u16string text) { return {Type::kString, 0, std::move(text)}; }

  Type type = Type::kEmpty;
  int32_t int_value = 0;
  std::u16string text;
};

// One created object; released when destroyed.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // nullopt when the object has no such method.
  virtual std::optional<int32_t> GetIdOfName(std::u16string_view name) = 0;
  // `args_last_to_first` holds the arguments in reverse order. `result` may
  // be null; it is set only when the call succeeds. Fails when the object
  // refuses the call.
  virtual Status Invoke(int32_t id, const std::vector<Variant>& args_last_to_first, Variant* result) = 0;
};

class Automation {
 public:
  virtual ~Automation() = default;
  // The class id registered for `prog_id`; nullopt when there is none.
  virtual std::optional<std::string> ClassIdFromProgId(std::u16string_view prog_id) = 0;
  // Per-thread set-up and tear-down around the use of objects; calls nest.
  virtual void Initialize() = 0;
  virtual void Uninitialize() = 0;
  // Null when the class is not registered, its library does not load or
  // the object cannot be created (the null pointer serves as nullopt does
  // for a query whose only failure is "cannot be had").
  virtual std::unique_ptr<AutomationObject> CreateInstance(const std::string& class_id) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_AUTOMATION_H_
