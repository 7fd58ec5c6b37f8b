#include "platform/linux/registry_linux.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kRoot[] = "/sysroot";

TEST(LinuxRegistryTest, ReadsValuesFromTheHiveFilesUnderTheSystemRoot) {
  MemoryPlatform memory;
  memory.folders.system_root = kRoot;
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKLM.ini"] =
      "\xEF\xBB\xBF[SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd]\r\nVersion = 7.2.1\r\n";
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKCR.ini"] =
      "[QuorrelAgent.Agent\\CLSID]\n@={clsid}\n[CLSID\\{clsid}\\InprocServer32]\n@=\"/opt/agent.so\"\nOther=x\n";
  memory.files.contents()["/etc/quorrel/registry/HKLM.ini"] = "[Outside]\nVersion=1\n";
  LinuxRegistry registry(memory.files, memory.folders, memory.profile_codec);

  struct {
    const char* name;
    RegistryHive hive;
    const char* key;
    const char* value_name;
    std::optional<std::string> value;
  } const cases[] = {
      {"a named value", RegistryHive::kLocalMachine, "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd",
       "Version", "7.2.1"},
      {"names in other case", RegistryHive::kLocalMachine, "software\\quorrel network\\quorreloem\\QUORREL_BACKWND",
       "VERSION", "7.2.1"},
      {"the default value is @", RegistryHive::kClassesRoot, "QuorrelAgent.Agent\\CLSID", "", "{clsid}"},
      {"quotes are dropped", RegistryHive::kClassesRoot, "CLSID\\{clsid}\\InprocServer32", "", "/opt/agent.so"},
      {"each hive is its own file", RegistryHive::kClassesRoot,
       "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd", "Version", std::nullopt},
      {"a missing value", RegistryHive::kLocalMachine, "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd",
       "Other", std::nullopt},
      {"a missing key", RegistryHive::kClassesRoot, "CLSID", "", std::nullopt},
      {"nothing outside the system root", RegistryHive::kLocalMachine, "Outside", "Version", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(registry.ReadString(c.hive, c.key, c.value_name), c.value) << c.name;

  memory.files.contents().clear();
  EXPECT_EQ(registry.ReadString(RegistryHive::kLocalMachine, "SOFTWARE", "Version"), std::nullopt) << "no hive file";
}

}  // namespace
}  // namespace zq
