#ifndef ZQ_PLATFORM_LINUX_AUTOMATION_LINUX_H_
#define ZQ_PLATFORM_LINUX_AUTOMATION_LINUX_H_

#include "platform/automation.h"
#include "platform/registry.h"

namespace zq {

// Class ids and library paths come from the registry's HKCR; the library is
// loaded with dlopen for the life of one object.
class LinuxAutomation : public Automation {
 public:
  explicit LinuxAutomation(Registry& registry) : registry_(registry) {}
  std::optional<std::string> ClassIdFromProgId(std::u16string_view prog_id) override;
  void Initialize() override;
  void Uninitialize() override;
  // Fails on a thread that has not called Initialize.
  std::unique_ptr<AutomationObject> CreateInstance(const std::string& class_id) override;

 private:
  Registry& registry_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_AUTOMATION_LINUX_H_
