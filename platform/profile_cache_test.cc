/*
 * Tests ProfileCache mostly against StampedFiles, a fake whose stamps and clock a test sets
 * directly, and once against the in-memory files. Each test puts INI text at kPath and loads it
 * through Value. It then changes the content, the stamp or the clock and checks whether the cache
 * handed back its kept copy or read the file again. The reads and stamps counters show how often
 * the cache went to the files.
 */
#include "platform/profile_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

// Files with stamps and a clock a test sets, counting the reads.
class StampedFiles : public Files {
 public:
  // The stamp is kept apart from the content, so a test can change the content under an unchanged
  // stamp, as a change within one stamp tick would look.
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
  // ProfileCache calls none of these, so they just fail with the path.
  Status UpdateFile(const std::string& path, const Update&, Readers) override { return Status::Failed(path); }
  EntryKind Kind(const std::string& path) override { return files.count(path) ? EntryKind::kFile : EntryKind::kNone; }
  Status ListFolder(const std::string& path, std::vector<FolderEntry>&) override { return Status::Failed(path); }
  Status RemoveFile(const std::string& path) override { return Status::Failed(path); }

  // Also counted when reached through ReadStampedFile, so a fresh load costs one stamp and one
  // read.
  std::optional<FileStamp> Stamp(const std::string& path) override {
    ++stamps;
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.stamp;
  }
  std::optional<std::string> ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) override {
    stamp = Stamp(path);
    return ReadFile(path);
  }
  int64_t StampTimeNow() override { return now; }

  std::map<std::string, File> files;
  int64_t now = 0;
  int reads = 0;
  int stamps = 0;
};

constexpr int64_t kSecond = 1'000'000'000;
const char kPath[] = "/bho/config.ini";
// Fields in order: volume 1, file_id 2, size 16, modified 1000, changed 2000; 16 is the length of
// "[Monitor]\nKey=1\n".
const FileStamp kStamp{1, 2, 16, 1000, 2000};
// Long after kStamp's change.
constexpr int64_t kLater = 2000 + 3600 * kSecond;

Utf8ProfileCodec codec;

// Gives "(none)" when the file is missing or has no Key in [Monitor].
std::string Value(ProfileCache& cache) { return cache.Load(kPath)->Find("Monitor", "Key").value_or("(none)"); }

TEST(ProfileCacheTest, ParsesOnceWhileTheStampHolds) {
  StampedFiles files;
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  files.now = kLater;
  ProfileCache cache(files, codec);
  const auto first = cache.Load(kPath);
  // The same pointer comes back: the change at 2000 ns lies an hour before now, so the copy is
  // settled and kept.
  EXPECT_EQ(cache.Load(kPath), first);
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(files.reads, 1);
}

TEST(ProfileCacheTest, ReadsAgainWhenAnyPartOfTheStampChanges) {
  struct {
    const char* name;
    void (*change)(FileStamp&);
  } const cases[] = {
      {"volume", [](FileStamp& s) { ++s.volume; }},
      {"file_id", [](FileStamp& s) { ++s.file_id; }},
      {"size", [](FileStamp& s) { ++s.size; }},
      {"modification_time", [](FileStamp& s) { ++s.modified_ns; }},
      {"change_time", [](FileStamp& s) { ++s.changed_ns; }},
  };
  for (const auto& c : cases) {
    StampedFiles files;
    files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
    files.now = kLater;
    ProfileCache cache(files, codec);
    EXPECT_EQ(Value(cache), "1") << c.name;
    files.files[kPath].content = "[Monitor]\nKey=2\n";
    // The stamp is unchanged and the copy is settled, so the new content stays unseen.
    EXPECT_EQ(Value(cache), "1") << c.name << ": same stamp, same copy";
    c.change(files.files[kPath].stamp);
    EXPECT_EQ(Value(cache), "2") << c.name;
    EXPECT_EQ(Value(cache), "2") << c.name;
    // One read at the start and one after the stamp change; the copy then read is settled too,
    // since a change of one tick still lies an hour back.
    EXPECT_EQ(files.reads, 2) << c.name;
  }
}

TEST(ProfileCacheTest, KeepsOnlyCopiesOfFilesThatSettledBeforeTheRead) {
  struct {
    const char* name;
    int64_t age;  // how long before the read the file last changed
    bool kept;
  } const cases[] = {
      {"unchanged for an hour", 3600 * kSecond, true},
      {"unchanged for just over the unsettled time", ProfileCache::kUnsettledNs + 1, true},
      {"changed exactly the unsettled time ago", ProfileCache::kUnsettledNs, false},
      {"changed a second ago", kSecond, false},
      {"changed just now", 0, false},
      {"changed after the clock's now", -kSecond, false},
  };
  for (const auto& c : cases) {
    StampedFiles files;
    files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
    // Kept only if changed_ns < now - kUnsettledNs. At an age of exactly kUnsettledNs, 2000 < 2000
    // fails, so the file is read again; a negative age puts the change after the clock's now.
    files.now = kStamp.changed_ns + c.age;
    ProfileCache cache(files, codec);
    EXPECT_EQ(Value(cache), "1") << c.name;
    files.files[kPath].content = "[Monitor]\nKey=2\n";  // within the same stamp
    EXPECT_EQ(Value(cache), c.kept ? "1" : "2") << c.name;
    // Without counted requests an unsettled copy is not stored at all, so the second load goes
    // back to the file.
    EXPECT_EQ(files.reads, c.kept ? 1 : 2) << c.name;
  }
}

TEST(ProfileCacheTest, FilesThatKeepNoStampsAreReadEveryTime) {
  StampedFiles files;
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  files.now = kLater;
  // Passes reads and writes on, and keeps no stamps.
  struct Unstamped : Files {
    // Overrides neither Stamp nor ReadStampedFile, so loads through it get no stamp, and a copy
    // without a stamp is never settled.
    explicit Unstamped(Files& inner) : inner_(inner) {}
    std::optional<std::string> ReadFile(const std::string& path) override { return inner_.ReadFile(path); }
    Status UpdateFile(const std::string& path, const Update& update, Readers readers) override {
      return inner_.UpdateFile(path, update, readers);
    }
    EntryKind Kind(const std::string& path) override { return inner_.Kind(path); }
    Status ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override {
      return inner_.ListFolder(path, entries);
    }
    Status RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
    Files& inner_;
  } unstamped(files);
  ProfileCache cache(unstamped, codec);
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(Value(cache), "1");
  // Two loads, two reads: nothing was kept.
  EXPECT_EQ(files.reads, 2);
}

// A file long unchanged is kept; a change in place that keeps its size is
// seen through its new change time; the copy then read, taken just after
// the change, is not kept, so a second change within the same stamp is seen
// too.
TEST(ProfileCacheTest, ChangesToAFileLongUnchangedAreSeen) {
  StampedFiles files;
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  files.now = kLater;
  ProfileCache cache(files, codec);
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(files.reads, 1) << "kept";

  StampedFiles::File& file = files.files[kPath];
  file.content = "[Monitor]\nKey=0\n";
  // The size stays 16, since "Key=0" is as long as "Key=1"; only the new times make the stamp
  // differ.
  file.stamp.changed_ns = file.stamp.modified_ns = files.now;
  EXPECT_EQ(Value(cache), "0") << "changed in place, same size";
  file.content = "[Monitor]\nKey=1\n";  // within the same stamp
  // That copy was read with changed_ns equal to now, so it was unsettled and not stored.
  EXPECT_EQ(Value(cache), "1") << "a copy read just after a change is not kept";

  // The change is now ten seconds old, beyond the two-second limit, so the next load stores a
  // settled copy.
  files.now += 10 * kSecond;
  EXPECT_EQ(Value(cache), "1");
  const int reads = files.reads;
  EXPECT_EQ(Value(cache), "1");
  EXPECT_EQ(files.reads, reads) << "kept once settled";
}

// The in-memory files date changes by the clock a test sets; a copy that is
// kept comes back as the same object.
TEST(ProfileCacheTest, InMemoryFilesSettleByTheirClock) {
  MemoryPlatform memory;
  memory.files.AddFolder("/bho");
  // UpdateFile stamps the write at this time, 100 s.
  memory.files.now_ns = 100 * kSecond;
  ASSERT_TRUE(memory.files.UpdateFile(kPath, [](const auto&) { return std::string("[Monitor]\nKey=1\n"); }).ok());
  ProfileCache cache(memory.files, memory.profile_codec);
  const auto just_written = cache.Load(kPath);
  // changed_ns equals now, so each load parses afresh and returns another object.
  EXPECT_NE(cache.Load(kPath), just_written) << "written just now: not kept";

  // 100 s < 103 s - 2 s, so the next load is kept.
  memory.files.now_ns += 3 * kSecond;
  const auto settled = cache.Load(kPath);
  EXPECT_EQ(cache.Load(kPath), settled) << "settled: kept";
  EXPECT_EQ(Value(cache), "1");

  // Editing through contents() skips stamping; the cache's next Stamp call sees the new content
  // and returns a new file id, which no longer matches the kept stamp.
  memory.files.contents()[kPath] = "[Monitor]\nKey=0\n";
  EXPECT_EQ(Value(cache), "0") << "changed in place, same size";
}

TEST(ProfileCacheTest, MissingFilesAndForgottenCopiesAreReadAgain) {
  StampedFiles files;
  files.now = kLater;
  ProfileCache cache(files, codec);
  // A missing file has no stamp, so nothing is kept and the file is seen once it appears.
  EXPECT_EQ(Value(cache), "(none)");
  files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
  EXPECT_EQ(Value(cache), "1");
  files.files[kPath].content = "[Monitor]\nKey=2\n";
  // Needed: the stamp did not change and the copy is settled, so without Forget the old "1" would
  // come back.
  cache.Forget(kPath);
  EXPECT_EQ(Value(cache), "2");
  files.files.erase(kPath);
  // Stamp now gives nullopt, which differs from the kept stamp, so the empty text is read.
  EXPECT_EQ(Value(cache), "(none)");
}

// Once requests are counted, a request checks each file once and sees it
// as it was then; the next request sees what changed in between. A copy too
// fresh to trust, a missing file and a forgotten copy hold for their
// request only.
TEST(ProfileCacheTest, CountedRequestsCheckEachFileOnce) {
  struct {
    const char* name;
    bool settled;
    bool exists;
  } const cases[] = {{"settled", true, true}, {"just changed", false, true}, {"missing", true, false}};
  for (const auto& c : cases) {
    StampedFiles files;
    if (c.exists) files.files[kPath] = {"[Monitor]\nKey=1\n", kStamp};
    // For "just changed" the clock equals kStamp.changed_ns, so the copy is never settled.
    files.now = c.settled ? kLater : kStamp.changed_ns;
    ProfileCache cache(files, codec);
    // Counting starts at request 1; from then on even unsettled and missing copies are stored for
    // their request.
    cache.NextRequest();
    const std::string first = Value(cache);
    files.files[kPath] = {"[Monitor]\nKey=2\n", FileStamp{1, 3, 16, 5000, 6000}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Value(cache), first) << c.name << ": the same request";
    // Later loads in the same request match on checked_in and return the copy without calling
    // Stamp.
    EXPECT_EQ(files.stamps, 1) << c.name;
    EXPECT_EQ(files.reads, 1) << c.name;

    cache.NextRequest();
    // Settled copy: the new stamp no longer matches. Unsettled or missing copy: it is dropped at
    // once. Either way the file is read.
    EXPECT_EQ(Value(cache), "2") << c.name << ": the next request";
    files.files[kPath].content = "[Monitor]\nKey=3\n";  // within the same stamp
    // Without this the copy checked in this request would still give "2".
    cache.Forget(kPath);
    EXPECT_EQ(Value(cache), "3") << c.name << ": forgotten after a write";
    EXPECT_EQ(Value(cache), "3") << c.name;
    // Reads happen at the first load, at the next request and after Forget; the last load reuses
    // the copy of this request.
    EXPECT_EQ(files.reads, 3) << c.name;
  }
}

}  // namespace
}  // namespace zq
