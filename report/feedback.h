// "Feedback": opens the download manager's feedback page in a browser.
#ifndef ZQ_REPORT_FEEDBACK_H_
#define ZQ_REPORT_FEEDBACK_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// "http://<feedback host>/client/view/dist/1.0/feedback.html?version=..&pid=..",
// values inserted as they are, cut to 1,023 units.
std::u16string BuildFeedbackUrl(std::u16string_view manager_version, std::u16string_view peer_id);

// Opens the URL with the desktop's handler, else starts the fallback browser
// with it. Never waits for either. True when one started.
bool OpenUrlInBrowser(Platform& platform, std::u16string_view url);

// True only when a browser was started.
bool Feedback(Platform& platform);

}  // namespace zq

#endif  // ZQ_REPORT_FEEDBACK_H_
