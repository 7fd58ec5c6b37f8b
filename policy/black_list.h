// The black-list files: one entry per line, exactly as the extension sent
// it. Text rules are apart from the file operations so they test on strings.
#ifndef ZQ_POLICY_BLACK_LIST_H_
#define ZQ_POLICY_BLACK_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zq {

// Texts of this many bytes or more are refused.
constexpr size_t kMaxBlackListEntryBytes = 9999;

// An entry can be stored and later removed as one line: shorter than
// kMaxBlackListEntryBytes and free of CR and LF.
bool IsStorableEntry(std::string_view text);

// Every line in order, empty lines included; a last line without a line
// break counts; a CR before the LF (lists written on Windows) is dropped.
std::vector<std::string> SplitListLines(std::string_view content);

// Each entry followed by LF (CR LF after an entry that ends in CR), so that
// SplitListLines gives the entries back.
std::string JoinListLines(const std::vector<std::string>& entries);

// Adds `text` as the last line, creating the file; a last line without its
// line break first gets one. False for an unstorable text or a failed write,
// which leaves the file as it was.
bool AddListEntry(Files& files, const std::string& path, std::string_view text);

// Rewrites the file without the lines equal to `text` (byte for byte, or
// once malformed UTF-8 in the line is repaired as replies show it), even
// when none matched. False for an unstorable text, a missing file or a failed
// write; nothing is created.
bool RemoveListEntry(Files& files, const std::string& path, std::string_view text);

// False when the file cannot be read.
bool ReadListEntries(Files& files, const std::string& path, std::vector<std::string>& entries);

}  // namespace zq

#endif  // ZQ_POLICY_BLACK_LIST_H_
