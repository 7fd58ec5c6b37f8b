/*
 * Sets up a throwaway home and system root in which a program can run, and records what it leaves
 * behind. The constructor makes the folders. Run starts a program whose PATH holds only the tree's
 * bin folder and whose stderr goes to a file under the root. Snapshot lists every path so that
 * states before and after a run can be compared.
 */
#include "tests/setup/setup_tree.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/program_run.h"

namespace zq {

SetupTree::SetupTree() {
  for (const std::string& folder : {bin(), config(), sysroot() + "/etc/opt", sysroot() + "/usr/lib"}) {
    MakeFolders(folder);
  }
}

void SetupTree::AddProgram(const std::string& name) const { WriteScript(bin() + "/" + name, "exit 0\n"); }

void SetupTree::WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  // Mode 0755 lets the script be executed when found on the tree's PATH.
  chmod(path.c_str(), 0755);
}

ToolRun SetupTree::Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
                       const std::string& program) const {
  // Only bin is on PATH, so only programs added with AddProgram or WriteScript are found.
  std::vector<std::string> environment = {"PATH=" + bin(), "XDG_CONFIG_HOME=" + config()};
  environment.insert(environment.end(), extra.begin(), extra.end());
  const std::string stderr_path = tree_.root() + "/setup-stderr.txt";
  // Removed first, so stderr text from an earlier run cannot be mistaken for this run's.
  std::filesystem::remove(stderr_path);
  return RunToTheEnd(program, arguments, tree_.Environment(environment), stderr_path);
}

std::vector<std::string> SetupTree::Snapshot() const {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const std::string& root : {home(), sysroot()}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      const char* mark = entry.is_symlink() ? "@" : entry.is_directory() ? "/" : "";
      // Cutting off the root's length makes paths comparable across trees, e.g.
      // "<root>/home/.config" becomes "/home/.config/".
      paths.push_back(entry.path().string().substr(tree_.root().size()) + mark);
    }
  }
  // Sorted because directory iteration order is unspecified.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  // {"a","b"} gives "a, b"; an empty list gives "".
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace zq
