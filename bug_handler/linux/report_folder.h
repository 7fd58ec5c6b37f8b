// The folder crash reports are written into. Normal context only.
#ifndef ZQ_BUG_HANDLER_LINUX_REPORT_FOLDER_H_
#define ZQ_BUG_HANDLER_LINUX_REPORT_FOLDER_H_

namespace zq {

// Opens the folder at the absolute UTF-8 `path`, making the missing folders
// with mode 0700. The path is walked one folder at a time from "/", each
// opened relative to the one before, so nothing can be swapped in between.
// Every folder on the way must belong to root or to this user, and a link
// on the way is followed only when it does too: a link or folder that
// another user planted in a shared folder such as /tmp is refused. The last
// folder must belong to this user; its mode is narrowed to 0700.
// Returns a descriptor of the folder (close-on-exec), or -1.
int OpenReportFolder(const char* path);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_REPORT_FOLDER_H_
