/*
 * Registers, removes or checks the download agent's entries in one classes file. RunAgentCommand
 * validates the action and its options, then dispatches to Install, Uninstall or Check. Each of
 * these first resolves the file through ChosenFile: this user's file, or the machine-wide one with
 * --system. Install creates missing folders inside a FileTransaction, which it rolls back if the
 * write fails, and decides the new text inside UpdateFile's callback. Uninstall strips our entries
 * and deletes a file left blank. Check reads the entries, falling back from the user file to the
 * machine-wide one as the host does, then loads the agent and reports its CheckSetup findings.
 */
#include "setup/linux/agent_command_linux.h"

#include <json/json.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "base/utf16.h"
#include "bridge/agent_client.h"
#include "platform/linux/automation_linux.h"
#include "platform/linux/registry_linux.h"
#include "setup/agent_registration.h"
#include "setup/check_findings.h"
#include "setup/file_transaction.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// Appended to failures on the machine-wide file, whose folder an ordinary user usually cannot
// write.
constexpr char kRootHint[] = " (the machine-wide file needs root)";

// The classes file a command works on, and where its folders start.
struct ClassesFile {
  std::string path;
  std::string anchor;    // a folder that is there already
  std::string relative;  // the folders below it, made when missing
};

// Prints to stderr and returns kFailure, so callers can write `return Fail(...)`; ChosenFile and
// ReadClasses call it only for the printed reason.
int Fail(const std::string& why) {
  std::cerr << "zq_ext_chrome_setup: " << why << "\n";
  return kFailure;
}

// The file of `options`; nullopt, with the reason printed, when there is
// none this user could use.
std::optional<ClassesFile> ChosenFile(Platform& platform, const SetupOptions& options) {
  // With --system the anchor is the system root's etc folder, so MakeFolders creates only the
  // folders below it.
  if (options.system) {
    return ClassesFile{MachineHiveFile(platform.folders, RegistryHive::kClassesRoot),
                       platform.folders.SystemRoot() + "/etc", "quorrel/registry"};
  }
  const std::optional<std::string> path = UserClassesFile(platform.folders);
  const std::optional<std::string> config = platform.folders.UserConfig();
  // Both the file path and the config folder are needed, because the config folder is the anchor
  // the folders are made under.
  if (!path || !config) {
    Fail("this user has no settings folder: HOME and XDG_CONFIG_HOME name no absolute path");
    return std::nullopt;
  }
  return ClassesFile{*path, *config, "quorrel/registry"};
}

// The file's content; "" when it is missing, nullopt (printed) when it
// cannot be read.
std::optional<std::string> ReadClasses(Files& files, const std::string& path) {
  // A failed read of a file that does not exist is the ordinary first-install case and yields
  // empty content; any other failed read (a folder, no permission) is an error.
  if (std::optional<std::string> text = files.ReadFile(path)) return text;
  if (files.Kind(path) == EntryKind::kNone) return std::string();
  Fail("cannot read " + path);
  return std::nullopt;
}

int Install(Platform& platform, const SetupOptions& options) {
  const std::optional<ClassesFile> file = ChosenFile(platform, options);
  if (!file) return kFailure;
  std::string library = options.agent;
  // Without --agent, the library is the fixed name beside the running setup program; an empty
  // ProgramFolder means that place is unknown.
  if (library.empty()) {
    const std::string folder = ProgramFolder(platform.processes);
    if (folder.empty()) return Fail("cannot tell where the setup program is; name the agent with --agent PATH");
    library = folder + "/" + kAgentLibraryName;
  }
  const EntryKind kind = platform.files.Kind(library);
  // A link is accepted only when reading through it succeeds. A dangling link to a removed
  // library, for example, has kind kLink but ReadFile gives nullopt, so it is refused here rather
  // than registered.
  if (kind != EntryKind::kFile && !(kind == EntryKind::kLink && platform.files.ReadFile(library))) {
    return Fail("there is no agent library at " + library +
                (options.agent.empty() ? "; name it with --agent PATH" : ""));
  }
  if (!options.system) {
    // Per-user only: a non-empty reason means the host would ignore this file, so registering in
    // it would have no effect.
    if (const std::string why = UserClassesDistrust(platform.folder_maker, platform.folders); !why.empty()) {
      return Fail("the host would not read " + file->path + ": " + why);
    }
  }
  // Records the folders it creates so that RollBack can remove them when a later step fails; under
  // --system its messages carry the root hint.
  FileTransaction folders(platform.files, platform.folder_maker, options.system ? kRootHint : "");
  // The machine-wide file is for every user's host, whatever root's umask.
  const Readers readers = options.system ? Readers::kEveryone : Readers::kDefault;
  // Any folders made before the failure are rolled back too.
  if (Status made = folders.MakeFolders(file->anchor, file->relative, readers); !made.ok()) {
    folders.RollBack();
    return Fail(made.message());
  }
  // Decided on the content under the writers' lock, so that a registration
  // written meanwhile is neither lost nor overridden.
  std::string refusal;
  // Set only when the file existed and its text stays identical, so the output can say "already
  // registered".
  bool unchanged = false;
  const Status written = platform.files.UpdateFile(
      file->path,
      [&](const std::optional<std::string>& before) -> std::optional<std::string> {
        // A missing file is treated as empty, so the first registration creates it.
        const std::string content = before.value_or("");
        const std::string conflict = RegistrationConflict(ReadAgentEntries(content), library);
        // A conflict means the ProgID or class id already leads elsewhere. Returning nullopt
        // abandons the update and leaves the file as it was; `refusal` then carries the reason.
        // With --force the conflict is overwritten.
        if (!conflict.empty() && !options.force) {
          refusal = conflict + " in " + file->path + "; give --force to register ours instead";
          return std::nullopt;
        }
        std::optional<std::string> after = WithAgent(content, library);
        // WithAgent gives nullopt when the path cannot be expressed in the file's format; the
        // update is abandoned the same way.
        if (!after) refusal = "the library path " + library + " cannot be written in " + file->path;
        unchanged = after && before && *after == *before;
        return after;
      },
      readers);
  if (!written.ok()) {
    folders.RollBack();
    // A refusal from the callback is reported instead of the storage error it caused.
    if (!refusal.empty()) return Fail(refusal);
    // The root hint is added only when the folder exists but is not writable, under --system.
    const bool denied = platform.folder_maker.IsFolder(FolderOfPath(file->path)) &&
                        !platform.folder_maker.CanWriteIn(FolderOfPath(file->path));
    return Fail("cannot write " + file->path + ": " + written.message() + (denied && options.system ? kRootHint : ""));
  }
  std::cout << (unchanged ? "already registered: " : "registered: ") << kAgentProgId << " -> " << kAgentClassId
            << " -> " << library << " in " << file->path << "\n";
  return kSuccess;
}

int Uninstall(Platform& platform, const SetupOptions& options) {
  const std::optional<ClassesFile> file = ChosenFile(platform, options);
  if (!file) return kFailure;
  // A missing file reads as empty, so uninstalling where nothing was ever registered succeeds at
  // the check just below.
  const std::optional<std::string> content = ReadClasses(platform.files, file->path);
  if (!content) return kFailure;
  // If stripping our entries changes nothing, none of ours are there.
  if (WithoutAgent(*content) == *content) {
    std::cout << "not registered in " << file->path << ": nothing to remove\n";
    return kSuccess;
  }
  bool blank = false;
  const Status written = platform.files.UpdateFile(
      file->path,
      [&blank](const std::optional<std::string>& before) -> std::optional<std::string> {
        // If the file vanished since it was read, there is nothing to rewrite and the update is
        // abandoned.
        if (!before) return std::nullopt;
        std::string after = WithoutAgent(*before);
        // Noted under the lock. The file is deleted afterwards only if it still reads as blank, so
        // text another program adds in the meantime survives.
        blank = IsBlankProfile(after);
        return after;
      },
      options.system ? Readers::kEveryone : Readers::kDefault);
  if (!written.ok()) {
    return Fail("cannot write " + file->path + ": " + written.message() + (options.system ? kRootHint : ""));
  }
  // A file left with nothing in it reads as no file; one that holds what
  // another program wrote stays.
  if (blank && IsBlankProfile(platform.files.ReadFile(file->path).value_or("x"))) {
    (void)platform.files.RemoveFile(file->path);
  }
  std::cout << "removed the download agent's registration from " << file->path << "\n";
  return kSuccess;
}

// The agent's own findings, from its CheckSetup answer; false when one of
// them fails.
bool ReportAgentFindings(Findings& findings, const std::string& answer) {
  Json::Value setup;
  std::istringstream stream(answer);
  std::string errors;
  // The answer must parse as a JSON object; otherwise its first 200 characters are quoted in the
  // failure.
  if (!Json::parseFromStream(Json::CharReaderBuilder(), stream, &setup, &errors) || !setup.isObject()) {
    findings.Add(Level::kFailure, "the agent's CheckSetup answered no findings: " + Quoted(answer.substr(0, 200)));
    return false;
  }
  // A member of another kind reads as missing.
  const Json::Value& members = setup;
  const auto text = [&members](const char* name) {
    return members[name].isString() ? members[name].asString() : std::string();
  };
  // Only a JSON true counts, so the string "true" reads as false.
  const auto flag = [&members](const char* name) { return members[name].isBool() && members[name].asBool(); };
  const std::string aria2c = text("aria2c");
  const std::string version = text("version");
  const bool rpc = flag("rpc");
  const bool accepted = flag("accepted");
  if (aria2c.empty()) {
    findings.Add(Level::kFailure, "aria2c is not installed (Debian package aria2)");
  } else {
    findings.Add(Level::kOk, "aria2c: " + aria2c);
  }
  if (rpc) {
    findings.Add(Level::kOk, "aria2's RPC answers" + (version.empty() ? std::string() : ", version " + version));
  } else {
    findings.Add(Level::kFailure, "aria2's RPC does not answer");
  }
  if (accepted) {
    findings.Add(Level::kOk, "aria2 accepts a test download (added paused and removed at once)");
  } else {
    findings.Add(Level::kFailure, "aria2 did not accept a test download");
  }
  // The detail is only a note and never affects the result.
  if (const std::string detail = text("detail"); !detail.empty()) findings.Add(Level::kNote, "agent: " + detail);
  // All three must hold: aria2c found, its RPC answering, and the test download accepted.
  return !aria2c.empty() && rpc && accepted;
}

// Creates the agent as the host would (from `platform`'s registry) and asks
// it for its findings.
bool CheckAgentObject(Platform& platform, Findings& findings, const std::string& library) {
  // The connection resolves the agent through `platform`'s registry, so the `view` built in Check
  // decides which registration is loaded.
  AgentConnection agent(platform);
  if (!agent.Open()) {
    findings.Add(Level::kFailure, library + " does not load, or makes no agent object");
    return false;
  }
  findings.Add(Level::kOk, library + " loads");
  // The method is looked up by name first; an agent without CheckSetup fails here, before anything
  // is invoked.
  const std::optional<int32_t> check = agent.Resolve(u"CheckSetup");
  if (!check) {
    findings.Add(Level::kFailure, "the agent has no CheckSetup method: it is not ours, or older");
    return false;
  }
  Variant answer;
  // Anything other than a string answer counts as failure; the wide text is converted to UTF-8
  // before it is parsed.
  if (!agent.Invoke(*check, {}, &answer) || answer.type != Variant::Type::kString) {
    findings.Add(Level::kFailure, "the agent's CheckSetup failed");
    return false;
  }
  return ReportAgentFindings(findings, WideToUtf8(answer.text));
}

int Check(Platform& platform, bool colour, const SetupOptions& options) {
  const std::optional<ClassesFile> file = ChosenFile(platform, options);
  if (!file) return kFailure;
  Findings findings(colour);
  findings.Heading("Download agent");
  // A distrusted user file is recorded as a failure, but the check goes on, because the host can
  // still find the agent in the machine-wide file.
  bool ok = true;
  if (!options.system) {
    if (const std::string why = UserClassesDistrust(platform.folder_maker, platform.folders); !why.empty()) {
      findings.Add(Level::kFailure, "the host does not read " + file->path + ": " + why);
      ok = false;
    }
  }
  const std::optional<std::string> content = ReadClasses(platform.files, file->path);
  // ReadClasses has already printed why the file could not be read.
  if (!content) return kFailure;
  AgentEntries entries = ReadAgentEntries(*content);
  std::string source = file->path;
  const std::string machine = MachineHiveFile(platform.folders, RegistryHive::kClassesRoot);
  // Only the per-user check falls back, and only when the user file has no class id for the
  // ProgID.
  if (!entries.class_id && !options.system) {
    // The host falls back on the machine-wide file.
    const AgentEntries everyone = ReadAgentEntries(platform.files.ReadFile(machine).value_or(""));
    // The comma operator makes both assignments, so later messages name the file the entries came
    // from.
    if (everyone.class_id) entries = everyone, source = machine;
  }
  const std::string install = std::string("zq_ext_chrome_setup agent install") + (options.system ? " --system" : "");
  if (!entries.class_id) {
    findings.Add(Level::kFailure, std::string(kAgentProgId) + " is not registered in " + file->path +
                                      (options.system ? "" : " nor in " + machine) + "; register it with: " + install);
    return kFailure;
  }
  // The entry leads to some other class id, which is reported as another program's registration.
  if (!IsOurClassId(*entries.class_id)) {
    findings.Add(Level::kFailure, std::string(kAgentProgId) + " names class id " + *entries.class_id + " in " + source +
                                      ": another program's agent, not ours (replace it with: " + install + " --force)");
    return kFailure;
  }
  findings.Add(Level::kOk, std::string(kAgentProgId) + " is registered in " + source);
  if (!entries.library || entries.library->empty()) {
    findings.Add(Level::kFailure, std::string("class id ") + kAgentClassId + " names no library in " + source);
    return kFailure;
  }
  const std::string& library = *entries.library;
  // Only an absolute POSIX path is accepted, since the library is loaded by its path.
  if (!IsAbsolutePath(library, PathStyle::kPosix)) {
    findings.Add(Level::kFailure, "the library path " + Quoted(library) + " is not absolute");
    return kFailure;
  }
  // Only a missing entry fails here; a dangling link has kind kLink and fails later, when the
  // library is loaded.
  if (platform.files.Kind(library) == EntryKind::kNone) {
    findings.Add(Level::kFailure, "the library " + library + " does not exist");
    return kFailure;
  }
  // With --system, the agent every user gets: the machine-wide file alone.
  LinuxRegistry machine_registry(platform.files, platform.folders, platform.folder_maker, platform.profile_codec,
                                 LinuxRegistry::Scope::kMachineOnly);
  LinuxAutomation machine_automation(machine_registry);
  // A copy of `platform` that differs only in its registry and automation, which are swapped for
  // the machine-only pair under --system.
  Platform view{platform.files,
                platform.folders,
                platform.keys,
                options.system ? machine_registry : platform.registry,
                options.system ? machine_automation : platform.automation,
                platform.processes,
                platform.system,
                platform.http,
                platform.launcher,
                platform.hardware,
                platform.random,
                platform.folder_maker,
                platform.profile_codec};
  // The agent is checked first, so its findings print even when `ok` is already false.
  ok = CheckAgentObject(view, findings, library) && ok;
  std::cout << (ok ? "Result: the download agent works.\n" : "Result: the download agent does not work.\n");
  return ok ? kSuccess : kFailure;
}

}  // namespace

int RunAgentCommand(Platform& platform, bool colour, const std::vector<std::string>& arguments) {
  const std::string action = arguments.empty() ? "" : arguments.front();
  // Only install takes the agent options (--agent, --force); uninstall and check take only
  // --system.
  const int allowed = action == "install" ? kSystemOption | kAgentInstallOptions : kSystemOption;
  if (action != "install" && action != "uninstall" && action != "check") {
    return PrintUsageError(
        Status::Failed(action.empty() ? "agent needs install, uninstall or check" : "agent has no \"" + action + "\""),
        kAgentUsage);
  }
  // `arguments` is non-empty here because the action was checked above, so begin() + 1 is in
  // range.
  const ParsedOptions parsed =
      ParseSetupOptions(std::vector<std::string>(arguments.begin() + 1, arguments.end()), allowed, PathStyle::kPosix);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kAgentUsage);
  if (action == "install") return Install(platform, parsed.options);
  if (action == "uninstall") return Uninstall(platform, parsed.options);
  return Check(platform, colour, parsed.options);
}

}  // namespace zq
