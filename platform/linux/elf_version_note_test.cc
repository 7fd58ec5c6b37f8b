/*
 * Tests FindVersionNote against ELF images built in memory. Put writes integers at any width and
 * byte order, and Version makes the note the reader looks for. Image::Build lays out a header, a
 * run of notes at 0x100, and a section or program table after them. ReaderOf serves reads from the
 * built string within the bounds ReadAt promises, and Find turns the result into hex text. The
 * cases cover each class, byte order and table kind, notes that differ from the version note in a
 * single respect, and files that are cut short, garbled or have fields pointing out of range.
 */
#include "platform/linux/elf_version_note.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zq {
namespace {

void Put(std::string& bytes, size_t at, uint64_t value, size_t width, bool big_endian) {
  if (bytes.size() < at + width) bytes.resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) {
    // Takes the value's bytes low first and stores them forward for little-endian or backward for
    // big-endian: 0x0102 at width 2, big-endian, gives the bytes 01 02.
    bytes[at + (big_endian ? width - 1 - i : i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

struct Note {
  // Build adds the terminator and counts it in the name size.
  std::string owner;  // without its terminator
  uint32_t type;
  std::string desc;
};

Note Version(uint32_t most, uint32_t least, bool big_endian) {
  std::string desc;
  Put(desc, 0, most, 4, big_endian);
  Put(desc, 4, least, 4, big_endian);
  return {"zq", kVersionNoteType, desc};
}

// A note of another owner, placed before the version note in most images, so the reader must step
// over it.
const Note kBuildId = {"GNU", 3, std::string(20, '\x5A')};

// An ELF file: header, one range of notes at 0x100, and then either a
// section table (null, data, notes) or a program table (load, notes).
struct Image {
  bool is64 = true;
  bool big_endian = false;
  bool sections = true;
  uint64_t align = 4;
  std::vector<Note> notes;

  std::string Build() const {
    const bool be = big_endian;
    std::string notes_bytes;
    for (const Note& note : notes) {
      const size_t at = notes_bytes.size();
      // The name size counts the terminator, so "zq" gives 3.
      Put(notes_bytes, at, note.owner.size() + 1, 4, be);
      Put(notes_bytes, at + 4, note.desc.size(), 4, be);
      Put(notes_bytes, at + 8, note.type, 4, be);
      notes_bytes += note.owner + '\0';
      // Pads to the image's alignment from the start of the notes. The notes sit at 0x100, so they
      // keep that alignment in the file too.
      notes_bytes.resize((notes_bytes.size() + align - 1) / align * align, '\0');
      notes_bytes += note.desc;
      notes_bytes.resize((notes_bytes.size() + align - 1) / align * align, '\0');
    }
    std::string file = "\x7F" "ELF";
    // Identification bytes 4 to 6 hold class 2 for 64-bit, data 2 for big-endian, and version 1.
    // The rest of the header stays zero except for the table fields written below.
    file += static_cast<char>(is64 ? 2 : 1);
    file += static_cast<char>(be ? 2 : 1);
    file += '\x01';
    file.resize(0x100, '\0');
    file += notes_bytes;
    // The table starts at the next multiple of 8 after the notes, so it always lies past them.
    const size_t table = (file.size() + 7) / 8 * 8;
    const size_t word = is64 ? 8 : 4;
    // Writes three entries: a first one left all zero, a data section of type 1, and a note
    // section covering the whole run of notes with the image's alignment.
    if (sections) {
      const size_t entry = is64 ? 64 : 40;
      // The table offset, entry size and entry count go into the header at the class's positions,
      // the same ones kElf32 and kElf64 use.
      Put(file, is64 ? 0x28 : 0x20, table, word, be);
      Put(file, is64 ? 0x3A : 0x2E, entry, 2, be);
      Put(file, is64 ? 0x3C : 0x30, 3, 2, be);
      const size_t data = table + entry;
      Put(file, data + 4, 1, 4, be);  // SHT_PROGBITS
      Put(file, data + (is64 ? 0x18 : 0x10), 0x40, word, be);
      Put(file, data + (is64 ? 0x20 : 0x14), 0x10, word, be);
      const size_t note = table + 2 * entry;
      Put(file, note + 4, 7, 4, be);  // SHT_NOTE
      Put(file, note + (is64 ? 0x18 : 0x10), 0x100, word, be);
      Put(file, note + (is64 ? 0x20 : 0x14), notes_bytes.size(), word, be);
      Put(file, note + (is64 ? 0x30 : 0x20), align, word, be);
      file.resize(table + 3 * entry, '\0');
    } else {
      // Writes two program entries: a load segment of type 1, then the note segment.
      const size_t entry = is64 ? 56 : 32;
      Put(file, is64 ? 0x20 : 0x1C, table, word, be);
      Put(file, is64 ? 0x36 : 0x2A, entry, 2, be);
      Put(file, is64 ? 0x38 : 0x2C, 2, 2, be);
      Put(file, table, 1, 4, be);  // PT_LOAD
      const size_t note = table + entry;
      Put(file, note, 4, 4, be);  // PT_NOTE
      Put(file, note + (is64 ? 0x08 : 0x04), 0x100, word, be);
      Put(file, note + (is64 ? 0x20 : 0x10), notes_bytes.size(), word, be);
      Put(file, note + (is64 ? 0x30 : 0x1C), align, word, be);
      file.resize(table + 2 * entry, '\0');
    }
    return file;
  }
};

ReadAt ReaderOf(const std::string& file) {
  return [&file](uint64_t offset, size_t size, std::string& out) {
    // The offset is checked before it is subtracted, so an offset past the end, even ~0, is
    // refused without wrapping.
    if (offset > file.size() || size > file.size() - offset) return false;
    out = file.substr(static_cast<size_t>(offset), size);
    return true;
  };
}

// The two words in hex, or "none".
std::string Find(const std::string& file) {
  const std::optional<FileVersion> version = FindVersionNote(ReaderOf(file));
  if (!version) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%x %x", version->most_significant, version->least_significant);
  return text;
}

TEST(ElfVersionNoteTest, FindsTheNoteInEveryLayout) {
  struct {
    const char* name;
    Image image;
  } const cases[] = {
      {"64-bit sections", {true, false, true, 4, {kBuildId, Version(0x10000, 7, false)}}},
      {"32-bit big-endian sections", {false, true, true, 4, {Version(0x10000, 7, true)}}},
      {"64-bit segments only", {true, false, false, 4, {kBuildId, Version(0x10000, 7, false)}}},
      {"32-bit big-endian segments", {false, true, false, 4, {kBuildId, Version(0x10000, 7, true)}}},
      // The first note's owner ends at 17 and its descriptor at 27: padded to
      // 24 and 32 here, where 4-byte padding would give 20 and 28.
      {"notes aligned to 8", {true, false, true, 8, {{"abcd", 5, "abc"}, Version(0x10000, 7, false)}}},
  };
  // Every layout must give 0x10000 as the most significant word and 7 as the least, printed as
  // "10000 7".
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.image.Build()), "10000 7") << c.name;
  }
  // All-ones and mixed words check that every byte of each word lands in its place.
  Image largest{true, false, true, 4, {Version(0xFFFFFFFF, 0xFFFEFFFD, false)}};
  EXPECT_EQ(Find(largest.Build()), "ffffffff fffefffd");
}

TEST(ElfVersionNoteTest, OtherNotesAreNotTheVersion) {
  // The descriptor of a real version note, reused so that each case differs from that note only in
  // the owner, the type or the descriptor size.
  const std::string v = Version(0x10000, 7, false).desc;
  struct {
    const char* name;
    std::vector<Note> notes;
  } const cases[] = {
      {"no notes but the build ID", {kBuildId}},
      {"another owner", {{"zz", kVersionNoteType, v}}},
      {"owner in other case", {{"ZQ", kVersionNoteType, v}}},
      {"owner with more after it", {{"zqx", kVersionNoteType, v}}},
      {"another type", {{"zq", kVersionNoteType + 1, v}}},
      {"short descriptor", {{"zq", kVersionNoteType, v.substr(0, 4)}}},
      {"long descriptor", {{"zq", kVersionNoteType, v + v}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(Image{true, false, true, 4, c.notes}.Build()), "none") << c.name;
  }
}

TEST(ElfVersionNoteTest, DamagedFilesHaveNoVersion) {
  // A 64-bit little-endian image with sections, whose note range holds the build ID note and then
  // the version note. Each case below changes one field of it.
  const std::string good = Image{true, false, true, 4, {kBuildId, Version(0x10000, 7, false)}}.Build();
  const auto with = [&good](size_t at, uint64_t value, size_t width) {
    std::string file = good;
    Put(file, at, value, width, false);
    return file;
  };
  // The section table is the file's last three 64-byte entries, and the note entry is the third of
  // them.
  const size_t table = good.size() - 3 * 64;
  const size_t note_entry = table + 2 * 64;
  struct {
    const char* name;
    std::string file;
  } const cases[] = {
      {"empty", ""},
      {"not ELF", std::string(300, 'x')},
      {"ELF magic only", "\x7F" "ELF"},
      {"unknown class", with(4, 3, 1)},
      {"unknown byte order", with(5, 0, 1)},
      {"section table past the end", with(0x28, good.size(), 8)},
      {"section table at an offset beyond 63 bits", with(0x28, ~0ull, 8)},
      {"section entries too small", with(0x3A, 16, 2)},
      {"a huge section table", with(0x3C, 0xFFFF, 2)},
      {"note range past the end", with(note_entry + 0x18, good.size() - 8, 8)},
      {"note range of 2^64 - 1 bytes", with(note_entry + 0x20, ~0ull, 8)},
      {"first note's name runs off", with(0x100, 0xFFFFFFFF, 4)},
      {"first note's descriptor runs off", with(0x104, 0xFFFFFFFD, 4)},
  };
  // Each case must fail with every read inside the file. For example, a name size of 0xFFFFFFFF on
  // the build ID note puts its descriptor past the range, which ends the walk before the version
  // note is reached.
  for (const auto& c : cases) EXPECT_EQ(Find(c.file), "none") << c.name;

  // Both tables sit after the notes, so no shorter prefix holds a version.
  for (size_t size = 0; size < good.size(); ++size) {
    // Any cut leaves the section table incomplete, so NoteRanges finds nothing. The program table
    // offset, zero in this image, gives nothing either.
    ASSERT_EQ(Find(good.substr(0, size)), "none") << "cut to " << size << " bytes";
  }
  // Any one byte garbled: an answer or none, read within bounds.
  for (size_t at = 0; at < good.size(); ++at) {
    for (const char garbage : {'\x00', '\x7F', '\xFF'}) {
      std::string file = good;
      file[at] = garbage;
      // The result is not compared, since a garbled byte may still leave a valid version.
      Find(file);
    }
  }
}

}  // namespace
}  // namespace zq
