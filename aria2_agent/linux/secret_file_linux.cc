/*
 * Keeps the RPC secret in a file. ReadOrCreateSecret opens the path without following a link. When
 * the file exists, ReadSecret checks on that same descriptor what it is, who owns it and its mode,
 * then reads and vets the text. When the file is missing, the function makes private parent
 * folders, writes 48 hex characters drawn from getrandom into a file created exclusively, and goes
 * round the loop again so that the new file is read back through the same checks.
 */
#include "aria2_agent/linux/secret_file_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "aria2_agent/linux/user_folders_linux.h"

namespace zq {
namespace {

// 24 bytes become 48 hex characters.
constexpr size_t kSecretBytes = 24;
constexpr size_t kMaxSecretText = 256;

// A secret goes into aria2's configuration file as one line: printable
// ASCII without spaces only.
bool UsableSecret(const std::string& text) {
  // Bytes above 0x7E are refused either way: the first test catches them when char is signed (they
  // are negative) and the second when it is unsigned.
  if (text.empty() || text.size() > kMaxSecretText) return false;
  for (const char c : text) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// The checks run on the open descriptor, not the path, so they judge exactly the file that is then
// read. Any bit in 077 is refused, including execute for others (0601).
bool ReadSecret(int fd, const std::string& path, std::string* secret, std::string* detail) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *detail = "the secret file " + path + " is not a regular file";
    return false;
  }
  if (info.st_uid != geteuid()) {
    *detail = "the secret file " + path + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    *detail = "the secret file " + path + " may be read or written by others (chmod 600 it)";
    return false;
  }
  // Room for the longest secret plus "\r\n". A 300-byte file fills all 258 bytes, has no line end
  // to trim, and fails the 256 limit.
  char buffer[kMaxSecretText + 2];
  size_t have = 0;
  // Reads until end of file or a full buffer. EINTR is retried, and any other error is treated as
  // the end of the text.
  while (have < sizeof(buffer)) {
    const ssize_t got = read(fd, buffer + have, sizeof(buffer) - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  std::string text(buffer, have);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!UsableSecret(text)) {
    *detail = "the secret file " + path + " holds no usable secret";
    return false;
  }
  *secret = text;
  return true;
}

}  // namespace

// getrandom may return fewer bytes than asked for, so it loops until all are filled. A result of
// zero, or an error other than EINTR, gives false.
bool RandomBytes(unsigned char* out, size_t bytes) {
  size_t have = 0;
  while (have < bytes) {
    const ssize_t got = getrandom(out + have, bytes - have, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    have += static_cast<size_t>(got);
  }
  return true;
}

// Up to three rounds. A round that creates the file ends without returning, and the next round
// reads it. A round lost to a file made meanwhile reads that file instead.
bool ReadOrCreateSecret(const std::string& path, std::string* secret, std::string* detail) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // O_NOFOLLOW makes a link fail here rather than be followed. O_NONBLOCK keeps opening a FIFO
    // from blocking; fstat then finds it is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      const bool read_ok = ReadSecret(fd, path, secret, detail);
      close(fd);
      return read_ok;
    }
    // Any failure other than a missing file ends here: a link (ELOOP), a parent that is a file
    // (ENOTDIR), or no access.
    if (errno != ENOENT) {
      *detail = "the secret file " + path + " cannot be opened (a link, or no access)";
      return false;
    }
    const size_t slash = path.rfind('/');
    // slash > 0 skips making folders for a path like "/name", whose only folder is the root. A
    // path with no slash makes no folders at all.
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolders(path.substr(0, slash))) break;
    unsigned char random[kSecretBytes];
    if (!RandomBytes(random, sizeof(random))) break;
    std::string text;
    // Each byte becomes two lowercase hex digits, high nibble first: 0x3c becomes "3c".
    for (const unsigned char byte : random) {
      text += "0123456789abcdef"[byte >> 4];
      text += "0123456789abcdef"[byte & 15];
    }
    // O_EXCL makes creation fail when the file already exists, even when two processes race, so
    // one never overwrites the other's secret.
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
      if (errno == EEXIST) continue;  // made meanwhile by another host: read that one
      break;
    }
    // The trailing newline is stripped again by ReadSecret.
    text += '\n';
    const bool written = write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(out) == 0;
    // A partial or failed write is removed, so a later call does not find a broken secret and can
    // make a new one.
    if (!written || !closed) {
      unlink(path.c_str());
      break;
    }
  }
  *detail = "the secret file " + path + " cannot be made";
  return false;
}

}  // namespace zq
