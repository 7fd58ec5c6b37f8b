// "zq_ext_chrome_setup check" over a temporary home and system root, with
// manifests that install wrote for the real host and ones broken on purpose.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/setup/setup_tree.h"

namespace zq {
namespace {

// Fixture shared by the check tests. Each test gets its own fresh `SetupTree` in `setup_`, so
// installs and planted files from one test never reach another.
class CheckTest : public testing::Test {
 protected:
  // Runs install with the real test host by default and both IDs, then appends `more`. For
  // example, `{"--system", "--browser", "edge"}` gives "install --host H --chrome-extension C
  // --firefox-addon F --system --browser edge". `ASSERT_EQ` here returns from this helper only,
  // not from the calling test.
  void Install(const std::vector<std::string>& more, const std::string& host = ZQ_HOST_PATH) {
    std::vector<std::string> arguments = {"install", "--host", host, "--chrome-extension", kChromeId,
                                          "--firefox-addon", kFirefoxId};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const ToolRun run = setup_.Run(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  // Chromium's per-user manifest below the tree's config folder. Tests write it by hand to plant
  // broken or hiding manifests without running install.
  std::string ChromiumFile() const { return setup_.config() + "/chromium/NativeMessagingHosts/" + kManifestName; }

  // The temporary home and system root that every `Run` in the test works over.
  SetupTree setup_;
};

// The lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  // Splits only on '\n' and keeps each whole line that contains `part`. Tests count the result so
  // that a message must appear exactly once, not merely somewhere. Empty `text` gives no lines,
  // and an empty `part` matches every line.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line needs no newline. For "a\nb" the second pass finds npos, takes "b" up to the
    // end, and `start` becomes 4, which ends the loop. A trailing newline adds no empty line,
    // because `start` then equals the size.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// One per-user install with no browser named (so only the Chromium and Firefox found on `$PATH`)
// plus one machine-wide install for Edge. Check must then see all three answer and warn only about
// the shared parts that are absent.
TEST_F(CheckTest, ReportsWorkingBrowsersAndTheSharedParts) {
  setup_.AddProgram("chromium");
  setup_.AddProgram("firefox");
  Install({});
  Install({"--system", "--browser", "edge"});
  const ToolRun run = setup_.Run({"check"});
  EXPECT_EQ(run.status, 0) << run.output;
  // One "answered" line per working browser: Chromium, Edge and Firefox.
  EXPECT_EQ(LinesWith(run.output, "answered \"GetQuorrelInfo\": version 1.0.0.7").size(), 3u) << run.output;
  EXPECT_EQ(LinesWith(run.output, "FAIL").size(), 0u) << run.output;
  // "\033[" starts an ANSI colour sequence. Output captured by `Run` is not a terminal, so check
  // must print none.
  EXPECT_EQ(LinesWith(run.output, "\033[").size(), 0u) << "no colour off a terminal";
  EXPECT_EQ(LinesWith(run.output, "Result: the host works with Chromium, Microsoft Edge, Firefox.").size(), 1u)
      << run.output;
  // No BHO folder and no agent are warnings, and only that.
  EXPECT_EQ(LinesWith(run.output, "warn  no BHO folder").size(), 1u) << run.output;
  EXPECT_EQ(LinesWith(run.output, "warn  no download manager agent registered").size(), 1u) << run.output;
  EXPECT_EQ(LinesWith(run.output, "no crash reports").size(), 1u) << run.output;

  // Second part: the shared pieces are now made present so that check reports them as ok. These
  // are the BHO folder, an agent registration mapping the agent's class name to a CLSID and that
  // CLSID to the test agent library, and one crash report.
  setup_.tree().CreateBho();
  MakeFolders(setup_.sysroot() + "/etc/quorrel/registry");
  WriteFile(setup_.sysroot() + "/etc/quorrel/registry/HKCR.ini",
            "[QuorrelAgent.Agent\\CLSID]\n@={5A1B2C3D-0000-4000-8000-00000000AB01}\n"
            "[CLSID\\{5A1B2C3D-0000-4000-8000-00000000AB01}\\InprocServer32]\n@=" ZQ_TEST_AGENT_PATH "\n");
  // The crash report folder lies below the tree's temp folder. The report's name carries the time
  // that check is expected to print back beside it in UTC.
  MakeFolders(setup_.tree().temp() + "/Quorrel Network/zq_ext_chrome");
  WriteFile(setup_.tree().temp() + "/Quorrel Network/zq_ext_chrome/zq_ext_chrome-20261213-031700-42.txt", "report");
  // Naming a browser limits check to it, which is why no line may mention Firefox.
  const ToolRun shared = setup_.Run({"check", "--browser", "chromium"});
  EXPECT_EQ(shared.status, 0) << shared.output;
  EXPECT_EQ(LinesWith(shared.output, "ok    BHO folder " + setup_.tree().bho()).size(), 1u) << shared.output;
  EXPECT_EQ(LinesWith(shared.output, std::string("ok    download manager agent {5A1B2C3D-0000-4000-8000-00000000AB01}: ") +
                                         ZQ_TEST_AGENT_PATH + " loads")
                .size(),
            1u)
      << shared.output;
  EXPECT_EQ(LinesWith(shared.output, "zq_ext_chrome-20261213-031700-42.txt (2026-12-13 03:17:00 UTC)").size(), 1u)
      << shared.output;
  EXPECT_EQ(LinesWith(shared.output, "Firefox").size(), 0u) << "only the browser named";

  // Same registration, but the library path does not exist. A broken agent is only a warning, so
  // the exit status stays 0.
  WriteFile(setup_.sysroot() + "/etc/quorrel/registry/HKCR.ini",
            "[QuorrelAgent.Agent\\CLSID]\n@={5A1B2C3D-0000-4000-8000-00000000AB01}\n"
            "[CLSID\\{5A1B2C3D-0000-4000-8000-00000000AB01}\\InprocServer32]\n@=/nonexistent/agent.so\n");
  const ToolRun broken_agent = setup_.Run({"check", "--browser", "chromium"});
  EXPECT_EQ(broken_agent.status, 0);
  EXPECT_EQ(LinesWith(broken_agent.output, "warn  download manager agent").size(), 1u) << broken_agent.output;
}

// Each case writes one bad manifest at Chromium's per-user path, with nothing installed. That
// manifest is therefore the only one, and check must exit 1, print at least one FAIL line and the
// case's message exactly once, and conclude that no browser can start the host.
TEST_F(CheckTest, NamesWhatIsWrongWithAManifest) {
  setup_.AddProgram("chromium");
  const std::string good_origin = std::string("chrome-extension://") + kChromeId + "/";
  // Supplies valid "description" and "type" fields, so each case differs only in name, path or the
  // origin lists.
  auto manifest = [](const std::string& fields) { return "{\"description\": \"d\", \"type\": \"stdio\", " + fields + "}"; };
  const std::string host = std::string("\"path\": \"") + ZQ_HOST_PATH + "\"";
  // An existing file written by `WriteFile` with no execute bit set, used for the not-executable
  // host case.
  const std::string not_executable = setup_.tree().root() + "/plain-file";
  WriteFile(not_executable, "");
  struct {
    const char* name;
    std::string text;
    const char* says;
  } const cases[] = {
      {"not_json", "{\"name\": ", "is not valid JSON"},
      {"not_an_object", "[]", "is not valid JSON: the manifest is not a JSON object"},
      {"other_name", manifest("\"name\": \"com.quorrel.other\", " + host + ", \"allowed_origins\": [\"" + good_origin + "\"]"),
       "its name is \"com.quorrel.other\"; the file name asks for \"com.quorrel.zq_ext_chrome\""},
      {"relative_path", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", \"path\": \"zq_ext_chrome\", "
                                 "\"allowed_origins\": [\"" + good_origin + "\"]"),
       "its host path \"zq_ext_chrome\" is not absolute"},
      {"missing_host", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", \"path\": \"/nonexistent/zq\", "
                                "\"allowed_origins\": [\"" + good_origin + "\"]"),
       "its host /nonexistent/zq does not exist"},
      {"host_not_executable", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", \"path\": \"" + not_executable +
                                       "\", \"allowed_origins\": [\"" + good_origin + "\"]"),
       "is not an executable file"},
      {"origin_without_slash", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", " + host +
                                        ", \"allowed_origins\": [\"chrome-extension://" + kChromeId + "\"]"),
       "which is not chrome-extension://ID/"},
      {"no_origins", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", " + host), "it has no \"allowed_origins\" list"},
      {"firefox_list_in_chromium", manifest("\"name\": \"com.quorrel.zq_ext_chrome\", " + host +
                                            ", \"allowed_extensions\": [\"" + kFirefoxId + "\"]"),
       "it has no \"allowed_origins\" list"},
  };
  // The folder is made once. Each iteration overwrites the same manifest file, so cases do not add
  // up.
  MakeFolders(setup_.config() + "/chromium/NativeMessagingHosts");
  for (const auto& c : cases) {
    WriteFile(ChromiumFile(), c.text);
    const ToolRun run = setup_.Run({"check"});
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    // Equivalent to "at least one FAIL line".
    EXPECT_EQ(LinesWith(run.output, std::string("FAIL  ")).empty(), false) << c.name;
    EXPECT_EQ(LinesWith(run.output, c.says).size(), 1u) << c.name << ": " << run.output;
    EXPECT_EQ(LinesWith(run.output, "Result: no browser can start the host.").size(), 1u) << c.name;
  }
}

// Good machine-wide manifests for Chromium and Firefox, each hidden by a broken per-user one.
// Chromium stops at the broken user file and fails. Firefox skips it and falls back to the
// machine-wide one, so the overall status is still 0.
TEST_F(CheckTest, ABrokenUserManifestHidesTheSystemOneOnlyInChromium) {
  setup_.AddProgram("chromium");
  setup_.AddProgram("firefox");
  Install({"--system", "--browser", "chromium", "--browser", "firefox"});
  MakeFolders(setup_.config() + "/chromium/NativeMessagingHosts");
  WriteFile(ChromiumFile(), "{broken");
  MakeFolders(setup_.home() + "/.mozilla/native-messaging-hosts");
  WriteFile(setup_.home() + "/.mozilla/native-messaging-hosts/" + kManifestName, "{broken");

  const ToolRun run = setup_.Run({"check"});
  EXPECT_EQ(run.status, 0) << "Firefox falls back: " << run.output;
  EXPECT_EQ(LinesWith(run.output, "FAIL  the per-user manifest " + ChromiumFile() + " fails and hides the machine-wide one")
                .size(),
            1u)
      << run.output;
  // The Firefox side is only a warning, because Firefox goes on to the machine-wide manifest.
  EXPECT_EQ(LinesWith(run.output, "warn  the browser skips the failing per-user manifest").size(), 1u) << run.output;
  // Vivaldi reads Chromium's machine-wide folder, and that manifest is good.
  EXPECT_EQ(LinesWith(run.output, "Result: the host works with Vivaldi, Firefox.").size(), 1u) << run.output;
}

// Each case installs a shell script as the host for Chromium, then check starts it and sends
// "GetQuorrelInfo". The three cases are a host that exits with status 3, one that sleeps past
// check's 5 s limit, and one that writes a framed reply reading "hello" and then sleeps.
TEST_F(CheckTest, AHostThatDoesNotAnswerFails) {
  setup_.AddProgram("chromium");
  struct {
    const char* name;
    const char* script;
    const char* says;
  } const cases[] = {
      {"exits", "exit 3\n", "the host did not answer \"GetQuorrelInfo\": it ended without answering (exit status 3)"},
      {"hangs", "exec /bin/sleep 60\n", "the host did not answer \"GetQuorrelInfo\": it did not answer within 5 s"},
      {"answers_other_text", "printf '\\005\\000\\000\\000hello'\nexec /bin/sleep 60\n",
       "the host did not answer \"GetQuorrelInfo\": it answered something else: hello"},
  };
  for (const auto& c : cases) {
    // Each case gets its own host path. The re-install replaces the previous case's manifest,
    // which install treats as its own.
    const std::string host = setup_.tree().root() + "/" + c.name + "_host";
    SetupTree::WriteScript(host, c.script);
    Install({"--browser", "chromium"}, host);
    const ToolRun run = setup_.Run({"check"});
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    EXPECT_EQ(LinesWith(run.output, c.says).size(), 1u) << c.name << ": " << run.output;
  }
}

// Three stages in one tree. First, no browser program at all. Then google-chrome on `$PATH` with
// no manifest, where check suggests the install command. Then a system Flatpak of Brave, which
// check names as unable to start a host.
TEST_F(CheckTest, SaysWhenThereIsNothingToCheck) {
  const ToolRun nothing = setup_.Run({"check"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(LinesWith(nothing.output, "No browser found").size(), 1u) << nothing.output;

  setup_.AddProgram("google-chrome");
  const ToolRun missing = setup_.Run({"check"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(LinesWith(missing.output, "set one up with: zq_ext_chrome_setup install --browser chrome").size(), 1u)
      << missing.output;

  MakeFolders(setup_.sysroot() + "/var/lib/flatpak/app/com.brave.Browser");
  const ToolRun sandboxed = setup_.Run({"check", "--browser", "brave"});
  EXPECT_EQ(sandboxed.status, 1);
  EXPECT_EQ(LinesWith(sandboxed.output, "FAIL  installed as a Flatpak (com.brave.Browser), which cannot start a host "
                                        "outside its sandbox")
                .size(),
            1u)
      << sandboxed.output;
}

// A browser that runs only in a sandbox never reads the manifests set up
// outside it, even good ones left from a native install: check fails it.
TEST_F(CheckTest, ASandboxedBrowserIsNotServedByTheManifestsItNeverReads) {
  // `program` is installed natively and then removed, leaving a good manifest behind. `sandbox` is
  // a folder path below the tree's root, starting with "sysroot/" or "data/". `status` is the
  // expected exit status of both check and install.
  struct {
    const char* name;
    const char* browser;
    const char* program;   // its native program, which goes before the check
    const char* sandbox;   // below the tree's root
    const char* launcher;  // a link left on $PATH into the snap tree, or null
    int status;
    const char* says;
  } const cases[] = {
      {"system_flatpak", "chromium", "chromium", "sysroot/var/lib/flatpak/app/org.chromium.Chromium", nullptr, 1,
       "FAIL  installed as a Flatpak (org.chromium.Chromium), which cannot start a host outside its sandbox"},
      {"user_flatpak", "brave", "brave", "data/flatpak/app/com.brave.Browser", nullptr, 1,
       "FAIL  installed as a Flatpak (com.brave.Browser)"},
      {"snap_with_its_launcher", "chromium", "chromium", "sysroot/snap/chromium", "chromium", 1,
       "FAIL  installed as a Snap (chromium)"},
      {"firefox_snap_through_the_portal", "firefox", "firefox", "sysroot/snap/firefox", nullptr, 0,
       "note  installed as a Snap (firefox): it reaches the host only through the desktop portal"},
  };
  // A fresh `SetupTree` per case, not the fixture's, so every case starts from an empty home and
  // system root.
  for (const auto& c : cases) {
    SetupTree tree;
    tree.AddProgram(c.program);
    ASSERT_EQ(tree.Run({"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId, "--firefox-addon",
                        kFirefoxId, "--browser", c.browser})
                  .status,
              0)
        << c.name;
    // Removing the native program leaves the manifest written by install, so the browser now
    // appears only in its sandbox.
    ASSERT_EQ(unlink((tree.bin() + "/" + c.program).c_str()), 0);
    MakeFolders(tree.tree().root() + "/" + c.sandbox);
    // The snap case also leaves a launcher on `$PATH` that links into the sysroot's snap/bin.
    // Check must still treat the browser as a Snap, not as a native program.
    if (c.launcher != nullptr) {
      const std::string target = tree.sysroot() + "/snap/bin/" + c.launcher;
      MakeFolders(tree.sysroot() + "/snap/bin");
      SetupTree::WriteScript(target, "exit 0\n");
      ASSERT_EQ(symlink(target.c_str(), (tree.bin() + "/" + c.launcher).c_str()), 0);
    }
    // Check with and without `--browser` must agree, so detection does not depend on naming the
    // browser.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "--browser", c.browser}}) {
      const ToolRun run = tree.Run(arguments);
      EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
      EXPECT_EQ(LinesWith(run.output, c.says).size(), 1u) << c.name << ": " << run.output;
      // The "no browser" result appears only for failing cases. The Firefox Snap reaches the host
      // through the portal and is only noted.
      EXPECT_EQ(LinesWith(run.output, "Result: no browser can start the host.").size(), c.status == 1 ? 1u : 0u)
          << c.name << ": " << run.output;
    }
    // Nothing to set up either: the sandbox is named instead.
    const ToolRun install = tree.Run({"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId,
                                      "--firefox-addon", kFirefoxId, "--browser", c.browser});
    // Install must refuse the sandboxed browsers with the same status as check, and accept the
    // Firefox Snap.
    EXPECT_EQ(install.status, c.status) << c.name << ": " << install.errors;
  }
}

}  // namespace
}  // namespace zq
