#include "platform/profile_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zq {
namespace {

// Files with stamps a test sets, counting the reads.
class StampedFiles : public Files {
 public:
  struct File {
    std::string content;
    FileStamp stamp;
  };

  std::optional<std::string> ReadFile(const std::string& path) override {
    ++reads;
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.content;
  }
  Status UpdateFile(const std::string& path, const Update&) override { return Status::Failed(path); }
  EntryKind Kind(const std::string& path) override { return files.count(path) ? EntryKind::kFile : EntryKind::kNone; }
  Status RemoveFile(const std::string& path) override { return Status::Failed(path); }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.stamp;
  }
  std::optional<std::string> ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) override {
    stamp = settled ? Stamp(path) : std::nullopt;
    return ReadFile(path);
  }

  std::map<std::string, File> files;
  bool settled = true;
  int reads = 0;
};

const char kPath[] = "/bho/config.ini";
const FileStamp kStamp{1, 2, 16, 1000, 2000};

std::string Value(ProfileCache& cache) { return cache.Load(kPath)->Find("Monitor", "Key").value_or("(none)"); }

TEST(ProfileCacheTest, ParsesOnceWhileTheStampHolds) {
  StampedFiles files;
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  ProfileCache cache(files);
  const auto first = cache.Load(kPath);
  EXPECT_EQ(cache.Load(kPath), first);
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(files.reads, 1);
}

TEST(ProfileCacheTest, ReadsAgainWhenAnyPartOfTheStampChanges) {
  struct {
    const char* name;
    void (*change)(FileStamp&);
  } const cases[] = {
      {"device", [](FileStamp& s) { ++s.device; }},
      {"inode", [](FileStamp& s) { ++s.inode; }},
      {"size", [](FileStamp& s) { ++s.size; }},
      {"modification_time", [](FileStamp& s) { ++s.modified_ns; }},
      {"change_time", [](FileStamp& s) { ++s.changed_ns; }},
  };
  for (const auto& c : cases) {
    StampedFiles files;
    files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
    ProfileCache cache(files);
    EXPECT_EQ(Value(cache), "1") << c.name;
    files.files[kPath].content = "[Monitor]\nKey=2\n";
    EXPECT_EQ(Value(cache), "1") << c.name << ": same stamp, same copy";
    c.change(files.files[kPath].stamp);
    EXPECT_EQ(Value(cache), "2") << c.name;
    EXPECT_EQ(Value(cache), "2") << c.name;
    EXPECT_EQ(files.reads, 2) << c.name;
  }
}

TEST(ProfileCacheTest, KeepsNoCopyThatItsStampCannotVouchFor) {
  StampedFiles files;
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  files.settled = false;
  ProfileCache cache(files);
  EXPECT_EQ(Value(cache), "1");
  files.files[kPath].content = "[Monitor]\nKey=2\n";  // within the same stamp
  EXPECT_EQ(Value(cache), "2");
  EXPECT_EQ(files.reads, 2);
}

TEST(ProfileCacheTest, MissingFilesAndForgottenCopiesAreReadAgain) {
  StampedFiles files;
  ProfileCache cache(files);
  EXPECT_EQ(Value(cache), "(none)");
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  EXPECT_EQ(Value(cache), "1");
  files.files[kPath].content = "[Monitor]\nKey=2\n";
  cache.Forget(kPath);
  EXPECT_EQ(Value(cache), "2");
  files.files.erase(kPath);
  EXPECT_EQ(Value(cache), "(none)");
}

}  // namespace
}  // namespace zq
