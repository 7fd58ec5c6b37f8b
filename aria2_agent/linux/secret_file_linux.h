// The RPC secret: made once from the system's random source, kept in a
// file only this user may read, and refused when the file is anyone
// else's or others may read or write it.
#ifndef ZQ_ARIA2_AGENT_LINUX_SECRET_FILE_LINUX_H_
#define ZQ_ARIA2_AGENT_LINUX_SECRET_FILE_LINUX_H_

#include <string>

namespace zq {

// Reads the secret at `path`, making the file (mode 0600, missing folders
// 0700) when there is none. False with `*detail` set when the file is not
// a regular file of this user with no rights for group and others, holds
// no usable secret, or cannot be made.
bool ReadOrCreateSecret(const std::string& path, std::string* secret, std::string* detail);

// `bytes` random bytes from the kernel; false when it has none to give.
bool RandomBytes(unsigned char* out, size_t bytes);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_LINUX_SECRET_FILE_LINUX_H_
