#ifndef ZQ_PLATFORM_WIN_AUTOMATION_WIN_H_
#define ZQ_PLATFORM_WIN_AUTOMATION_WIN_H_

#include "platform/automation.h"

namespace zq {

// COM: CLSIDFromProgID, an apartment per thread (CoInitializeEx, nesting as
// COM counts it), CoCreateInstance of an in-process server for IDispatch,
// and late-bound calls through GetIDsOfNames and Invoke. An object belongs
// to the thread that created it.
class WinAutomation : public Automation {
 public:
  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
  std::optional<std::string> ClassIdFromProgId(std::u16string_view prog_id) override;
  void Initialize() override;
  void Uninitialize() override;
  std::unique_ptr<AutomationObject> CreateInstance(const std::string& class_id) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_AUTOMATION_WIN_H_
