// A temporary home and system root for running the real zq_ext_chrome_setup:
// a $PATH of its own (empty until a test adds fake browser programs), an XDG
// configuration folder, and the folders every system has (etc, etc/opt,
// usr/lib) under the prefix.
#ifndef ZQ_TESTS_SETUP_SETUP_TREE_H_
#define ZQ_TESTS_SETUP_SETUP_TREE_H_

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/e2e/host_process.h"
#include "tests/setup/manifest_json.h"

namespace zq {

inline constexpr char kManifestName[] = "com.quorrel.zq_ext_chrome.json";

class SetupTree {
 public:
  SetupTree();

  const HostTree& tree() const { return tree_; }
  std::string home() const { return tree_.home(); }
  std::string config() const { return tree_.home() + "/.config"; }
  std::string sysroot() const { return tree_.sysroot(); }
  std::string bin() const { return tree_.root() + "/bin"; }

  // A fake browser program on the tree's $PATH.
  void AddProgram(const std::string& name) const;
  // An executable shell script at `path`.
  static void WriteScript(const std::string& path, const std::string& body);

  // Runs `program` (default: the setup program) with the tree's environment;
  // `extra` entries ("NAME=value") replace or add variables.
  ToolRun Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {},
              const std::string& program = ZQ_SETUP_TOOL_PATH) const;
  // Every path below the tree's home and system root, with a mark for
  // folders and links, sorted: for comparing before and after.
  std::vector<std::string> Snapshot() const;

 private:
  HostTree tree_;
};

// "a, b, c" for a failure message.
std::string Joined(const std::vector<std::string>& items);

}  // namespace zq

#endif  // ZQ_TESTS_SETUP_SETUP_TREE_H_
