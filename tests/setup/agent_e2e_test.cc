// "zq_ext_chrome_setup agent install|uninstall|check" over a temporary home
// and system root, with the test agent standing in for the aria2 agent.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/setup_tree.h"

namespace zq {
namespace {

// The class id that install writes for the agent; Ours and the expected file texts are built on
// it.
constexpr char kClassId[] = "{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}";
// Section headers in the registry file's INI form: the ProgID section maps the name to the class
// id, and the server section names the library.
const std::string kProgIdSection = "[QuorrelAgent.Agent\\CLSID]";
const std::string kServerSection = std::string("[CLSID\\") + kClassId + "\\InprocServer32]";
// Another program's class, written its own way: CR LF, a comment, spaces.
constexpr char kForeign[] = "; written by another program\r\n"
                            "[CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32]\r\n"
                            "@ = \"/opt/other/lib.so\"  \r\nThreadingModel=Both\r\n\r\n";
// The findings handed to the test agent through QA_TEST_CHECK_SETUP; every field reports success,
// so a check given these passes.
constexpr char kAllGood[] =
    R"({"aria2c":"/usr/bin/aria2c","rpc":true,"version":"1.37.0","accepted":true,"detail":"aria2 1.37.0 on 127.0.0.1:16800"})";

// Each test gets a fresh SetupTree, whose config and sysroot folders give the per-user and
// machine-wide registry files.
class AgentCommandTest : public testing::Test {
 protected:
  std::string UserFile() const { return setup_.config() + "/quorrel/registry/HKCR.ini"; }
  std::string SystemFile() const { return setup_.sysroot() + "/etc/quorrel/registry/HKCR.ini"; }
  // The exact text install writes into a file that held nothing before: LF endings, the ProgID
  // section first, then the server section naming `library`.
  static std::string Ours(const std::string& library = ZQ_TEST_AGENT_PATH) {
    return kProgIdSection + "\n@=" + kClassId + "\n" + kServerSection + "\n@=" + library + "\n";
  }
  // Arguments are taken by value so that prepending the "agent" subcommand leaves the caller's
  // list alone; `extra` entries such as "QA_TEST_CHECK_SETUP=..." go to Run unchanged.
  ToolRun Agent(std::vector<std::string> arguments, const std::vector<std::string>& extra = {}) const {
    arguments.insert(arguments.begin(), "agent");
    return setup_.Run(arguments, extra);
  }

  SetupTree setup_;
};

// True when `part` occurs anywhere in `text`.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AgentCommandTest, InstallAndUninstallChangeOnlyTheAgentsOwnSections) {
  MakeFolders(setup_.config() + "/quorrel/registry");
  // A value of another program in the ProgID's section stays too.
  const std::string before = std::string(kForeign) + kProgIdSection + "\r\nCurVer=QuorrelAgent.Agent.2\r\n";
  WriteFile(UserFile(), before);

  const ToolRun install = Agent({"install", "--agent", ZQ_TEST_AGENT_PATH});
  ASSERT_EQ(install.status, 0) << install.errors;
  EXPECT_TRUE(Has(install.output, "registered: QuorrelAgent.Agent")) << install.output;
  // Install adds the "@=" line directly under the existing ProgID header, keeps that section's
  // CRLF endings and its CurVer line, and appends its own server section with LF endings after
  // everything else.
  const std::string installed = std::string(kForeign) + kProgIdSection + "\r\n@=" + kClassId +
                                "\r\nCurVer=QuorrelAgent.Agent.2\r\n" + kServerSection + "\n@=" ZQ_TEST_AGENT_PATH "\n";
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), installed);
  EXPECT_FALSE(FileExists(SystemFile())) << "per user unless --system";

  // A second install with the same library reports "already registered" and leaves the file byte
  // for byte as it was.
  const ToolRun again = Agent({"install", "--agent", ZQ_TEST_AGENT_PATH});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_TRUE(Has(again.output, "already registered")) << again.output;
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), installed);

  const ToolRun uninstall = Agent({"uninstall"});
  ASSERT_EQ(uninstall.status, 0) << uninstall.errors;
  // After uninstall the file is expected to hold kForeign alone, so the whole ProgID section,
  // CurVer line included, is removed.
  EXPECT_EQ(ReadFile(UserFile()).value_or("(gone)"), kForeign) << "the other program's class stays, byte for byte";
  // Uninstalling again is not an error: status 0 and "nothing to remove".
  const ToolRun nothing = Agent({"uninstall"});
  EXPECT_EQ(nothing.status, 0) << nothing.errors;
  EXPECT_TRUE(Has(nothing.output, "nothing to remove")) << nothing.output;
  EXPECT_EQ(ReadFile(UserFile()).value_or("(gone)"), kForeign);
}

TEST_F(AgentCommandTest, AFileThatHeldOnlyOursGoesWithIt) {
  // The tree's contents before any command, to compare with what remains after uninstall.
  const std::vector<std::string> before = setup_.Snapshot();
  ASSERT_EQ(Agent({"install", "--agent", ZQ_TEST_AGENT_PATH}).status, 0);
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), Ours());
  ASSERT_EQ(Agent({"uninstall"}).status, 0);
  // A file that held only the agent's sections is deleted rather than left empty.
  EXPECT_FALSE(FileExists(UserFile()));
  // The folders stay: they are where the host looks, and cost nothing.
  std::vector<std::string> after = setup_.Snapshot();
  std::vector<std::string> expected = before;
  for (const char* folder : {"/home/.config/quorrel/", "/home/.config/quorrel/registry/"}) expected.push_back(folder);
  // Snapshot lists folders with a trailing "/", and the comparison expects its entries sorted, so
  // the two added folders are sorted in too.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

TEST_F(AgentCommandTest, AnotherProgramsProgIdIsTakenOnlyWithForce) {
  MakeFolders(setup_.config() + "/quorrel/registry");
  const std::string theirs =
      std::string("[QuorrelAgent.Agent\\CLSID]\n@={11111111-2222-3333-4444-555555555555}\n") + kForeign;
  WriteFile(UserFile(), theirs);
  // The ProgID already names a different class id, so install refuses with status 1 and names that
  // id together with the library its server section gives.
  const ToolRun refused = Agent({"install", "--agent", ZQ_TEST_AGENT_PATH});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.errors, "another program's class id {11111111-2222-3333-4444-555555555555} (/opt/other/lib.so)"))
      << refused.errors;
  EXPECT_TRUE(Has(refused.errors, "--force")) << refused.errors;
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), theirs);

  const ToolRun check = Agent({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(Has(check.output, "another program's agent, not ours")) << check.output;

  // Uninstall succeeds without touching a ProgID that points at another class id.
  const ToolRun uninstall = Agent({"uninstall"});
  EXPECT_EQ(uninstall.status, 0) << uninstall.errors;
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), theirs) << "uninstall leaves their ProgID";

  const ToolRun forced = Agent({"install", "--agent", ZQ_TEST_AGENT_PATH, "--force"});
  ASSERT_EQ(forced.status, 0) << forced.errors;
  // With --force only the ProgID's "@=" line is replaced; the foreign text stays, and the agent's
  // server section is appended after it.
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), std::string("[QuorrelAgent.Agent\\CLSID]\n@=") + kClassId + "\n" +
                                                   kForeign + kServerSection + "\n@=" ZQ_TEST_AGENT_PATH "\n");

  // Our class id, with another library: the same refusal.
  const std::string other_library = setup_.tree().root() + "/other.so";
  WriteFile(other_library, "not a library");
  // The ProgID and class id are now ours, but the server section names a different library, so
  // install refuses again and names the registered library.
  const ToolRun moved = Agent({"install", "--agent", other_library});
  EXPECT_EQ(moved.status, 1);
  EXPECT_TRUE(Has(moved.errors, "registered to another library, " ZQ_TEST_AGENT_PATH)) << moved.errors;
}

// Root's umask is often 077: the machine-wide file must still be readable by
// every user's host.
TEST_F(AgentCommandTest, SystemInstallUnderATightUmaskIsReadableByAll) {
  // The umask is set only around the run and restored at once, so later tests do not inherit it.
  const mode_t previous = umask(077);
  const ToolRun install = Agent({"install", "--system", "--agent", ZQ_TEST_AGENT_PATH});
  umask(previous);
  ASSERT_EQ(install.status, 0) << install.errors;
  EXPECT_EQ(ReadFile(SystemFile()).value_or(""), Ours());
  EXPECT_FALSE(FileExists(UserFile()));
  for (const std::string& path :
       {setup_.sysroot() + "/etc/quorrel", setup_.sysroot() + "/etc/quorrel/registry", SystemFile()}) {
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
    // Folders are expected to be 0755 and the file 0644 whatever the umask was.
    EXPECT_EQ(status.st_mode & 0777, S_ISDIR(status.st_mode) ? 0755u : 0644u) << path;
  }
  // Check with --system reads only the machine-wide file, which is the one install wrote.
  const ToolRun check = Agent({"check", "--system"}, {std::string("QA_TEST_CHECK_SETUP=") + kAllGood});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_TRUE(Has(check.output, "QuorrelAgent.Agent is registered in " + SystemFile())) << check.output;
  ASSERT_EQ(Agent({"uninstall", "--system"}).status, 0);
  // Uninstall with --system deletes the machine-wide file, since it held only the agent's
  // sections.
  EXPECT_FALSE(FileExists(SystemFile()));
}

TEST_F(AgentCommandTest, CheckReportsTheRegistrationTheLibraryAndTheAgentsFindings) {
  // Nothing is installed yet, so check fails and names both files it looked in, with the install
  // command to run.
  const ToolRun unregistered = Agent({"check"});
  EXPECT_EQ(unregistered.status, 1);
  EXPECT_TRUE(Has(unregistered.output, "FAIL  QuorrelAgent.Agent is not registered in " + UserFile() + " nor in " +
                                           SystemFile() + "; register it with: zq_ext_chrome_setup agent install"))
      << unregistered.output;

  ASSERT_EQ(Agent({"install", "--agent", ZQ_TEST_AGENT_PATH}).status, 0);
  const ToolRun good = Agent({"check"}, {std::string("QA_TEST_CHECK_SETUP=") + kAllGood});
  EXPECT_EQ(good.status, 0) << good.output;
  // Every line of the report starts with a six-character status field: "ok    ", "FAIL  " or "note
  // ".
  for (const std::string& line :
       {"ok    QuorrelAgent.Agent is registered in " + UserFile(), std::string("ok    " ZQ_TEST_AGENT_PATH " loads"),
        std::string("ok    aria2c: /usr/bin/aria2c"), std::string("ok    aria2's RPC answers, version 1.37.0"),
        std::string("ok    aria2 accepts a test download"), std::string("note  agent: aria2 1.37.0 on 127.0.0.1:16800"),
        std::string("Result: the download agent works.")}) {
    EXPECT_TRUE(Has(good.output, line)) << line << "\n" << good.output;
  }

  // Each answer fails one finding; "rpc as text" gives the string "true" where a boolean is
  // expected and counts as an RPC that does not answer, and a non-JSON answer is quoted back in
  // the report.
  struct {
    const char* name;
    std::string answer;
    const char* says;
  } const bad[] = {
      {"no aria2c", R"({"aria2c":"","rpc":false,"version":"","accepted":false,"detail":"aria2c not found"})",
       "FAIL  aria2c is not installed"},
      {"RPC silent", R"({"aria2c":"/usr/bin/aria2c","rpc":false,"version":"","accepted":false,"detail":"x"})",
       "FAIL  aria2's RPC does not answer"},
      {"URI refused", R"({"aria2c":"/usr/bin/aria2c","rpc":true,"version":"1","accepted":false,"detail":"x"})",
       "FAIL  aria2 did not accept a test download"},
      {"not JSON", "aria2 is fine", "FAIL  the agent's CheckSetup answered no findings: \"aria2 is fine\""},
      {"rpc as text", R"({"aria2c":"/a","rpc":"true","version":"1","accepted":true})", "FAIL  aria2's RPC does not answer"},
  };
  for (const auto& c : bad) {
    const ToolRun run = Agent({"check"}, {"QA_TEST_CHECK_SETUP=" + c.answer});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(Has(run.output, c.says)) << c.name << "\n" << run.output;
    EXPECT_TRUE(Has(run.output, "Result: the download agent does not work.")) << c.name;
  }
  // The test agent rejects the name given in QA_TEST_MISSING_NAME, so CheckSetup looks absent.
  const ToolRun no_method = Agent({"check"}, {"QA_TEST_MISSING_NAME=CheckSetup"});
  EXPECT_EQ(no_method.status, 1);
  EXPECT_TRUE(Has(no_method.output, "FAIL  the agent has no CheckSetup method")) << no_method.output;

  // A library that is gone, and one that does not load.
  WriteFile(UserFile(), Ours(setup_.tree().root() + "/gone.so"));
  // The registration names a library path with no file behind it.
  const ToolRun gone = Agent({"check"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_TRUE(Has(gone.output, "FAIL  the library " + setup_.tree().root() + "/gone.so does not exist")) << gone.output;
  WriteFile(setup_.tree().root() + "/broken.so", "not a library");
  WriteFile(UserFile(), Ours(setup_.tree().root() + "/broken.so"));
  // The library exists but holds text, so loading it fails.
  const ToolRun broken = Agent({"check"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(Has(broken.output, "broken.so does not load")) << broken.output;
}

// The per-user check falls back on the machine-wide file as the host does.
TEST_F(AgentCommandTest, CheckFindsAMachineWideRegistration) {
  // Only the machine-wide file is written; no per-user file exists when check runs.
  ASSERT_EQ(Agent({"install", "--system", "--agent", ZQ_TEST_AGENT_PATH}).status, 0);
  const ToolRun check = Agent({"check"}, {std::string("QA_TEST_CHECK_SETUP=") + kAllGood});
  EXPECT_EQ(check.status, 0) << check.output;
  // The report names the system file as the one where the registration was found.
  EXPECT_TRUE(Has(check.output, "ok    QuorrelAgent.Agent is registered in " + SystemFile())) << check.output;
}

TEST_F(AgentCommandTest, RefusesBadInputAndWritesNothing) {
  const std::vector<std::string> before = setup_.Snapshot();
  struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string says;
  } const cases[] = {
      {"no action", {}, 2, "agent needs install, uninstall or check"},
      {"unknown action", {"register"}, 2, "agent has no \"register\""},
      {"relative library", {"install", "--agent", "libzq_aria2_agent.so"}, 2, "--agent needs an absolute path"},
      {"force to uninstall", {"uninstall", "--force"}, 2, "unknown option \"--force\""},
      {"browser to check", {"check", "--browser", "chrome"}, 2, "unknown option \"--browser\""},
      {"missing library", {"install", "--agent", "/nowhere/libzq_aria2_agent.so"}, 1,
       "there is no agent library at /nowhere/libzq_aria2_agent.so"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Agent(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_TRUE(Has(run.errors, c.says)) << c.name << ": " << run.errors;
  }
  // An unchanged snapshot shows that none of the refused runs created or changed any file or
  // folder.
  EXPECT_EQ(setup_.Snapshot(), before);
}

// Without --agent, the library beside the setup program.
TEST_F(AgentCommandTest, TheLibraryDefaultsToTheOneBesideTheProgram) {
  const std::string program = setup_.bin() + "/zq_ext_chrome_setup";
  // The tool is copied into the tree so that the default library is looked for beside the copy,
  // not beside the built tool.
  std::filesystem::copy_file(ZQ_SETUP_TOOL_PATH, program);
  // No library sits beside the copy yet, so install fails, names the expected path and suggests
  // --agent.
  const ToolRun missing = setup_.Run({"agent", "install"}, {}, program);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.errors, "there is no agent library at " + setup_.bin() +
                                      "/libzq_aria2_agent.so; name it with --agent PATH"))
      << missing.errors;
  EXPECT_FALSE(FileExists(UserFile()));
  std::filesystem::copy_file(ZQ_TEST_AGENT_PATH, setup_.bin() + "/libzq_aria2_agent.so");
  const ToolRun install = setup_.Run({"agent", "install"}, {}, program);
  ASSERT_EQ(install.status, 0) << install.errors;
  // The registered library is the copy beside the program, named by its full path.
  EXPECT_EQ(ReadFile(UserFile()).value_or(""), Ours(setup_.bin() + "/libzq_aria2_agent.so"));
}

// A folder others may change would let them choose the library the host
// loads: the host does not read the file there, so install does not write
// it and check says why.
TEST_F(AgentCommandTest, AUserFolderOthersCanChangeIsRefused) {
  MakeFolders(setup_.config() + "/quorrel/registry");
  WriteFile(UserFile(), Ours());
  // The folder above the registry folder is made writable by every user.
  chmod((setup_.config() + "/quorrel").c_str(), 0777);
  // Even --force does not make install write a file the host would refuse to read.
  const ToolRun install = Agent({"install", "--agent", ZQ_TEST_AGENT_PATH, "--force"});
  EXPECT_EQ(install.status, 1);
  EXPECT_TRUE(Has(install.errors, "the host would not read " + UserFile() + ": " + setup_.config() +
                                      "/quorrel is a folder another user owns or may change"))
      << install.errors;
  const ToolRun check = Agent({"check"}, {std::string("QA_TEST_CHECK_SETUP=") + kAllGood});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(Has(check.output, "FAIL  the host does not read " + UserFile())) << check.output;
  // Every check above is an EXPECT, so this runs in all cases and puts the folder back to
  // owner-only access.
  chmod((setup_.config() + "/quorrel").c_str(), 0700);
}

}  // namespace
}  // namespace zq
