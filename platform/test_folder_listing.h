// For the tests of Files::ListFolder on each platform: a table of paths and
// the listing each must give.
#ifndef ZQ_PLATFORM_TEST_FOLDER_LISTING_H_
#define ZQ_PLATFORM_TEST_FOLDER_LISTING_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zq {

inline void PrintTo(const FolderEntry& entry, std::ostream* out) {
  *out << "{" << entry.name << ", kind " << static_cast<int>(entry.kind) << ", " << entry.size << " bytes}";
}

struct ListFolderCase {
  const char* name;
  std::string path;
  bool ok;
  std::vector<FolderEntry> entries;  // in name order
};

// Lists each case's path into a list that held an entry already, and checks
// the outcome, that a failure names the path, and the entries.
inline void ExpectListings(Files& files, const std::vector<ListFolderCase>& cases) {
  for (const ListFolderCase& c : cases) {
    std::vector<FolderEntry> entries = {{"stale", EntryKind::kFile, 1}};
    const Status status = files.ListFolder(c.path, entries);
    EXPECT_EQ(status.ok(), c.ok) << c.name << ": " << status.message();
    if (!status.ok()) {
      EXPECT_NE(status.message().find(c.path), std::string::npos) << c.name << ": " << status.message();
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    EXPECT_EQ(entries, c.entries) << c.name;
  }
}

}  // namespace zq

#endif  // ZQ_PLATFORM_TEST_FOLDER_LISTING_H_
