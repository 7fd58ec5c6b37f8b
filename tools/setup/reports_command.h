// "zq_ext_chrome_setup reports": the host's crash reports, in the folder
// $TMPDIR (else /tmp) + "/Quorrel Network/zq_ext_chrome".
#ifndef ZQ_TOOLS_SETUP_REPORTS_COMMAND_H_
#define ZQ_TOOLS_SETUP_REPORTS_COMMAND_H_

#include <string>
#include <vector>

namespace zq {

// No arguments: lists the reports on stdout, newest first, numbered from 1,
// with their time (UTC) and size. "--show N": prints report N. Returns 0 on
// success (also when there is no report to list), 2 for bad arguments, 1
// when report N does not exist or a report cannot be read.
int RunReportsCommand(const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_REPORTS_COMMAND_H_
