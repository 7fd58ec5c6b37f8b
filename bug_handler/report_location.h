// Where the host's crash reports go and what they are called. The host, the
// crash reporter and the setup program's "reports" take them from here.
#ifndef ZQ_BUG_HANDLER_REPORT_LOCATION_H_
#define ZQ_BUG_HANDLER_REPORT_LOCATION_H_

namespace zq {

// The report folder, below the user's temporary folder, its parts joined by
// "/" (which every system accepts).
constexpr char kReportFolderName[] = "Quorrel Network/zq_ext_chrome";

// The application name the host gives the reporter, with which its report
// names start.
constexpr char kHostReportPrefix[] = "zq_ext_chrome";

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_REPORT_LOCATION_H_
