/*
 * Tests LinuxRegistry over an in-memory platform. The checks cover: hive files found under the
 * system root, names matched in any case, "@" as the default value, quotes dropped, and this
 * user's classes file merged over the machine's. They also check that the user's file is set aside
 * when UserClassesDistrust names a folder or file on the way to it.
 */
#include "platform/linux/registry_linux.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

// The system root the folders report; both machine hive paths are built under it.
constexpr char kRoot[] = "/sysroot";

TEST(LinuxRegistryTest, ReadsValuesFromTheHiveFilesUnderTheSystemRoot) {
  MemoryPlatform memory;
  memory.folders.system_root = kRoot;
  // Leading bytes before the section, \r\n line ends and spaces around '=' must all be passed
  // over, since the expected value is exactly "7.2.1".
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKLM.ini"] =
      "\xEF\xBB\xBF[SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd]\r\nVersion = 7.2.1\r\n";
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKCR.ini"] =
      "[QuorrelAgent.Agent\\CLSID]\n@={clsid}\n[CLSID\\{clsid}\\InprocServer32]\n@=\"/opt/agent.so\"\nOther=x\n";
  // The same hive path outside the system root; the "nothing outside the system root" case must
  // not read it.
  memory.files.contents()["/etc/quorrel/registry/HKLM.ini"] = "[Outside]\nVersion=1\n";
  LinuxRegistry registry(memory.files, memory.folders, memory.folder_maker, memory.profile_codec);

  struct {
    const char* name;
    RegistryHive hive;
    const char* key;
    const char* value_name;
    // nullopt means ReadString must find nothing for that key and name.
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
  // Each row reports its name on failure.
  for (const auto& c : cases) EXPECT_EQ(registry.ReadString(c.hive, c.key, c.value_name), c.value) << c.name;

  // With every file gone, ReadString reports a missing hive as nullopt, not as an error.
  memory.files.contents().clear();
  EXPECT_EQ(registry.ReadString(RegistryHive::kLocalMachine, "SOFTWARE", "Version"), std::nullopt) << "no hive file";
}

// This user's classes come first, value by value, and only for HKCR; the
// machine-wide file fills in what the user's file does not have.
TEST(LinuxRegistryTest, ThisUsersClassesComeBeforeTheMachinesClasses) {
  MemoryPlatform memory;
  memory.folders.system_root = kRoot;
  // With a settings folder, UserClassesFile gives /home/u/.config + "/quorrel/registry" +
  // "/HKCR.ini", which is `user_file`.
  memory.folders.config = "/home/u/.config";
  const std::string user_file = "/home/u/.config/quorrel/registry/HKCR.ini";
  // The user's file also has an HKLM-style key with Version=user; HKLM must never read it.
  memory.files.contents()[user_file] =
      "[QuorrelAgent.Agent\\CLSID]\n@={user}\n[CLSID\\{user}\\InprocServer32]\n@=/home/u/agent.so\n"
      "[SOFTWARE\\Quorrel]\nVersion=user\n";
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKCR.ini"] =
      "[QuorrelAgent.Agent\\CLSID]\n@={machine}\nOther=machine\n[CLSID\\{machine}\\InprocServer32]\n@=/usr/agent.so\n";
  memory.files.contents()["/sysroot/etc/quorrel/registry/HKLM.ini"] = "[SOFTWARE\\Quorrel]\nVersion=machine\n";
  LinuxRegistry registry(memory.files, memory.folders, memory.folder_maker, memory.profile_codec);
  // kMachineOnly skips the user's file even for HKCR.
  LinuxRegistry machine_only(memory.files, memory.folders, memory.folder_maker, memory.profile_codec,
                             LinuxRegistry::Scope::kMachineOnly);
  // Turns nullopt into "(none)" so a failing EXPECT_EQ prints a string.
  const auto read = [](LinuxRegistry& from, RegistryHive hive, const char* key, const char* name) {
    return from.ReadString(hive, key, name).value_or("(none)");
  };
  const RegistryHive kCr = RegistryHive::kClassesRoot;
  // The user's default value wins over the machine's {machine}.
  EXPECT_EQ(read(registry, kCr, "QuorrelAgent.Agent\\CLSID", ""), "{user}");
  EXPECT_EQ(read(registry, kCr, "CLSID\\{user}\\InprocServer32", ""), "/home/u/agent.so");
  // The user's section has no "Other", so that one value comes from the machine's file while the
  // default stays the user's.
  EXPECT_EQ(read(registry, kCr, "QuorrelAgent.Agent\\CLSID", "Other"), "machine") << "merged value by value";
  // A key only the machine's file has is still found through HKCR.
  EXPECT_EQ(read(registry, kCr, "CLSID\\{machine}\\InprocServer32", ""), "/usr/agent.so");
  EXPECT_EQ(read(registry, RegistryHive::kLocalMachine, "SOFTWARE\\Quorrel", "Version"), "machine")
      << "HKLM is machine-wide only";
  EXPECT_EQ(read(machine_only, kCr, "QuorrelAgent.Agent\\CLSID", ""), "{machine}");

  // A folder or file on the way that another user could change makes the
  // whole user file unread: they would choose the library.
  for (const std::string& others : {std::string("/home/u/.config"), std::string("/home/u/.config/quorrel/."),
                                    std::string("/home/u/.config/quorrel/registry"), user_file}) {
    // Assigning replaces the set, so only this one path counts in each round.
    memory.folder_maker.others = {others};
    // Any one such path makes the whole user file unread, so the machine's value comes back.
    EXPECT_EQ(read(registry, kCr, "QuorrelAgent.Agent\\CLSID", ""), "{machine}") << others;
    // The reason says "file" for the classes file itself and "folder" for each folder on the way.
    EXPECT_NE(UserClassesDistrust(memory.folder_maker, memory.folders).find(others == user_file ? "file" : "folder"),
              std::string::npos)
        << others;
  }
  // /home/u lies above the settings folder, and other.ini is not the file read, so neither is
  // judged.
  memory.folder_maker.others = {"/home/u", "/home/u/.config/quorrel/registry/other.ini"};
  EXPECT_EQ(read(registry, kCr, "QuorrelAgent.Agent\\CLSID", ""), "{user}") << "only the way from the settings folder";

  // With no settings folder, UserClassesFile gives nullopt and HKCR falls to the machine's file.
  memory.folders.config = std::nullopt;
  EXPECT_EQ(read(registry, kCr, "QuorrelAgent.Agent\\CLSID", ""), "{machine}") << "no settings folder";
}

}  // namespace
}  // namespace zq
