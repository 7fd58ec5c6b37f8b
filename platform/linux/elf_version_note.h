// The version note the build embeds in the host's executable, and the reader
// that finds it in an ELF file. The note's owner is kVersionNoteOwner, its
// type kVersionNoteType, and its descriptor the two words of a FileVersion,
// most significant first, in the file's byte order.
#ifndef ZQ_PLATFORM_LINUX_ELF_VERSION_NOTE_H_
#define ZQ_PLATFORM_LINUX_ELF_VERSION_NOTE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/system_info.h"

namespace zq {

constexpr char kVersionNoteOwner[] = "zq";
constexpr uint32_t kVersionNoteType = 1;

// Fills `out` with `size` bytes of the file from `offset`; false when the
// file does not hold them all.
using ReadAt = std::function<bool(uint64_t offset, size_t size, std::string& out)>;

// Looks through the note sections of a 32- or 64-bit ELF file of either byte
// order, or through its note segments when no section holds notes. nullopt
// when the file is not ELF, is damaged or carries no version note. Every
// offset and size in the file is checked before use, and no single read is
// larger than a few MiB whatever the file claims.
std::optional<FileVersion> FindVersionNote(const ReadAt& read);

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_ELF_VERSION_NOTE_H_
