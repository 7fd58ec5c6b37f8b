/*
 * Finds the version note in an ELF file read through a ReadAt callback. FindVersionNote checks the
 * identification bytes to pick the 32- or 64-bit Layout and the byte order, then reads the header.
 * It asks NoteRanges for the note entries of the section table, and falls back to the program
 * table when sections give none. VersionInRange walks each range's notes and returns the first
 * whose owner, type and descriptor size match. Fields decodes each integer in the file's byte
 * order from bytes already read, so every read is capped by kMaxTableBytes or kMaxNoteBytes before
 * any field is decoded.
 */
#include "platform/linux/elf_version_note.h"

#include <cstring>
#include <vector>

namespace zq {
namespace {

constexpr uint32_t kSectionNote = 7;  // SHT_NOTE
constexpr uint32_t kSegmentNote = 4;  // PT_NOTE
// Caps on a single read: a header table above 4 MiB or a note range above 1 MiB is taken to hold
// no notes and is not read.
constexpr size_t kMaxTableBytes = 4 << 20;
constexpr size_t kMaxNoteBytes = 1 << 20;

// Fixed-width fields of the file in its own byte order.
class Fields {
 public:
  // Keeps a reference to `bytes`, which must outlive this object.
  Fields(const std::string& bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  // Callers check that [at, at + width) lies inside the bytes.
  uint64_t Get(size_t at, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      const auto byte = static_cast<uint64_t>(static_cast<unsigned char>(bytes_[at + i]));
      // Byte i goes to bit 8*i in a little-endian file and to the mirrored position in a
      // big-endian one: bytes 01 02 at width 2 give 0x0201 little-endian and 0x0102 big-endian.
      value |= byte << (8 * (big_endian_ ? width - 1 - i : i));
    }
    return value;
  }
  uint32_t Get32(size_t at) const { return static_cast<uint32_t>(Get(at, 4)); }

 private:
  const std::string& bytes_;
  bool big_endian_;
};

// Where each header field lies, for one ELF class.
struct Layout {
  size_t header_size;
  size_t word;  // width of addresses, offsets and sizes
  size_t ph_offset, ph_entry_size, ph_count;
  size_t sh_offset, sh_entry_size, sh_count;
  size_t segment_size, segment_offset, segment_file_size, segment_align;
  size_t section_size, section_offset, section_file_size, section_align;
};

// Values in field order; for 64-bit files this means a 64-byte header, 8-byte words, 56-byte
// program entries and 64-byte section entries.
constexpr Layout kElf32 = {52, 4, 0x1C, 0x2A, 0x2C, 0x20, 0x2E, 0x30,
                           32, 0x04, 0x10, 0x1C, 40, 0x10, 0x14, 0x20};
constexpr Layout kElf64 = {64, 8, 0x20, 0x36, 0x38, 0x28, 0x3A, 0x3C,
                           56, 0x08, 0x20, 0x30, 64, 0x18, 0x20, 0x30};

struct NoteRange {
  uint64_t offset;
  uint64_t size;
  uint64_t align;
};

// The ranges of one header table whose entries have `type` at offset 4
// (sections) or 0 (segments).
std::vector<NoteRange> NoteRanges(const ReadAt& read, bool big_endian, const Layout& layout,
                                  uint64_t table_offset, uint64_t entry_size, uint64_t count,
                                  bool sections) {
  std::vector<NoteRange> ranges;
  const size_t min_entry = sections ? layout.section_size : layout.segment_size;
  // A zero offset or count means there is no table. Entries shorter than the layout's would put
  // the fields read below outside their entry.
  if (table_offset == 0 || count == 0 || entry_size < min_entry) return ranges;
  // Both factors come from 16-bit header fields, so the product cannot overflow. 0xFFFF entries of
  // 64 bytes, 4,194,240 bytes, still pass this cap, and are then refused by a read the file is too
  // small for.
  if (count * entry_size > kMaxTableBytes) return ranges;
  std::string table;
  const auto table_size = static_cast<size_t>(count * entry_size);
  // The size check catches a reader that returns fewer bytes than asked, since Fields itself reads
  // without bounds checks.
  if (!read(table_offset, table_size, table) || table.size() != table_size) return ranges;
  const Fields fields(table, big_endian);
  for (uint64_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i * entry_size);
    const uint32_t type = fields.Get32(at + (sections ? 4 : 0));
    if (type != (sections ? kSectionNote : kSegmentNote)) continue;
    const size_t offset = at + (sections ? layout.section_offset : layout.segment_offset);
    const size_t size = at + (sections ? layout.section_file_size : layout.segment_file_size);
    const size_t align = at + (sections ? layout.section_align : layout.segment_align);
    ranges.push_back({fields.Get(offset, layout.word), fields.Get(size, layout.word),
                      fields.Get(align, layout.word)});
  }
  return ranges;
}

// The precondition is a non-zero align. With align 4, 15 rounds to 16 and 16 stays 16.
uint64_t RoundUp(uint64_t value, uint64_t align) { return (value + align - 1) / align * align; }

// Walks the notes of one range. The owner's name and the descriptor are
// each padded to a multiple of 8 bytes from the range's start in ranges
// aligned to 8, of 4 otherwise.
std::optional<FileVersion> VersionInRange(const ReadAt& read, bool big_endian, const NoteRange& range) {
  if (range.size == 0 || range.size > kMaxNoteBytes) return std::nullopt;
  std::string notes;
  if (!read(range.offset, static_cast<size_t>(range.size), notes)) return std::nullopt;
  const Fields fields(notes, big_endian);
  // Any alignment other than 8, including 0 or 1, is treated as 4.
  const uint64_t align = range.align == 8 ? 8 : 4;
  // The size includes the terminator, so the owner must be exactly "zq" and its null byte: "zqx"
  // fails the size test and "ZQ" fails the comparison.
  constexpr uint64_t kOwnerSize = sizeof(kVersionNoteOwner);
  uint64_t at = 0;
  // Twelve bytes hold the name size, the descriptor size and the type; fewer left means there is
  // no further note.
  while (notes.size() - at >= 12) {
    const uint64_t name_size = fields.Get32(static_cast<size_t>(at));
    const uint64_t desc_size = fields.Get32(static_cast<size_t>(at + 4));
    const uint32_t type = fields.Get32(static_cast<size_t>(at + 8));
    const uint64_t name_at = at + 12;
    // For a version note at 0 in a 4-aligned range, the name starts at 12 and its size of 3 ends
    // it at 15. The descriptor then starts at 16 and the next note at 24.
    const uint64_t desc_at = RoundUp(name_at + name_size, align);
    const uint64_t next = RoundUp(desc_at + desc_size, align);
    // The last note may end without its padding.
    if (desc_at + desc_size > notes.size()) return std::nullopt;
    if (type == kVersionNoteType && name_size == kOwnerSize && desc_size == 8 &&
        std::memcmp(notes.data() + name_at, kVersionNoteOwner, kOwnerSize) == 0) {
      const auto desc = static_cast<size_t>(desc_at);
      return FileVersion{fields.Get32(desc), fields.Get32(desc + 4)};
    }
    // An offset at or past the end stops the walk, which also keeps the subtraction in the loop
    // test from wrapping.
    if (next >= notes.size()) break;
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersion> FindVersionNote(const ReadAt& read) {
  std::string ident;
  // The first 16 bytes are the identification: the magic, then the class at 4 and the byte order
  // at 5.
  if (!read(0, 16, ident) || ident.size() != 16 || ident.compare(0, 4, "\x7F" "ELF") != 0) return std::nullopt;
  const char elf_class = ident[4];
  const char data = ident[5];
  if ((elf_class != 1 && elf_class != 2) || (data != 1 && data != 2)) return std::nullopt;
  // Class 1 is 32-bit and class 2 is 64-bit; data 2 means big-endian and data 1 little-endian.
  const Layout& layout = elf_class == 1 ? kElf32 : kElf64;
  const bool big_endian = data == 2;

  std::string header;
  if (!read(0, layout.header_size, header) || header.size() != layout.header_size) return std::nullopt;
  const Fields fields(header, big_endian);
  const uint64_t sh_offset = fields.Get(layout.sh_offset, layout.word);
  // Entry sizes and counts are 16-bit fields in both classes, while offsets are a word wide.
  const uint64_t sh_entry_size = fields.Get(layout.sh_entry_size, 2);
  const uint64_t sh_count = fields.Get(layout.sh_count, 2);
  const uint64_t ph_offset = fields.Get(layout.ph_offset, layout.word);
  const uint64_t ph_entry_size = fields.Get(layout.ph_entry_size, 2);
  const uint64_t ph_count = fields.Get(layout.ph_count, 2);

  std::vector<NoteRange> ranges =
      NoteRanges(read, big_endian, layout, sh_offset, sh_entry_size, sh_count, true);
  // The program table is read only when the section table yields no note ranges, not when note
  // sections exist but hold no version.
  if (ranges.empty()) {
    ranges = NoteRanges(read, big_endian, layout, ph_offset, ph_entry_size, ph_count, false);
  }
  // Ranges are tried in table order, and the first version found wins.
  for (const NoteRange& range : ranges) {
    if (std::optional<FileVersion> version = VersionInRange(read, big_endian, range)) return version;
  }
  return std::nullopt;
}

}  // namespace zq
