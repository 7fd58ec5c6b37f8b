// The host process from start to exit.
#ifndef ZQ_HOST_HOST_MAIN_H_
#define ZQ_HOST_HOST_MAIN_H_

namespace zq {

// Takes the browser's pipes, runs the conversation and returns the exit
// status: 1 after a conversation, 0 when the main window cannot be created.
int HostMain();

}  // namespace zq

#endif  // ZQ_HOST_HOST_MAIN_H_
