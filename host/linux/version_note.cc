// The host's version, embedded in its executable as an ELF note that
// LinuxSystemInfo::ReadFileVersion finds in the file. Compiled into the
// executable only, so that any other file reads as having no version.
#include <cstdint>

#include "platform/linux/elf_version_note.h"

namespace zq {
namespace {

// An ELF note: three 32-bit words, the owner's name padded to 4 bytes, then
// the descriptor.
struct VersionNote {
  uint32_t name_size;
  uint32_t desc_size;
  uint32_t type;
  char name[4];
  uint32_t most_significant;
  uint32_t least_significant;
};
constexpr char kOwner[4] = "zq";

constexpr bool SameText(const char* a, const char* b) {
  for (; *a != '\0' || *b != '\0'; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}
static_assert(sizeof(kVersionNoteOwner) <= sizeof(kOwner) && SameText(kOwner, kVersionNoteOwner),
              "kOwner is the owner's name in one word");
static_assert(sizeof(VersionNote) == 24, "no padding inside the note");

// The assembler gives ".note.*" sections the note type; "used" keeps the
// otherwise unreferenced object, and the linker keeps note sections even
// when it collects unused ones.
[[gnu::section(".note.zq.version"), gnu::used, gnu::aligned(4)]] const VersionNote kVersionNote = {
    sizeof(kVersionNoteOwner),
    8,
    kVersionNoteType,
    {kOwner[0], kOwner[1], kOwner[2], kOwner[3]},
    (uint32_t{ZQ_VERSION_MAJOR} << 16) | ZQ_VERSION_MINOR,
    (uint32_t{ZQ_VERSION_PATCH} << 16) | ZQ_VERSION_TWEAK,
};

}  // namespace
}  // namespace zq
