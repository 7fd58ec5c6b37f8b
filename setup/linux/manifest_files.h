// Writing and removing manifest files, all or nothing: every new file is
// first written beside its target, and only when all of them are written do
// they replace their targets. Not thread-safe; one setup process at a time
// per location is assumed.
#ifndef ZQ_SETUP_LINUX_MANIFEST_FILES_H_
#define ZQ_SETUP_LINUX_MANIFEST_FILES_H_

#include <string>
#include <vector>

#include "setup/linux/browser_folders.h"

namespace zq {

struct ManifestWrite {
  ManifestLocation location;
  std::string text;
};

// Writes every file (mode 0644), creating the anchor and the folders below it
// as needed (mode 0755). Returns false after printing why on stderr when any
// of them cannot be written; the files and folders are then as they were.
bool WriteManifests(const std::vector<ManifestWrite>& writes);

// Removes the location's file, then each folder below the anchor that this
// leaves empty. Returns false after printing why when the file cannot be
// removed.
bool RemoveManifest(const ManifestLocation& location);

// The text of a regular file (not a link); false when it is missing, is
// something else, or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& text);

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_MANIFEST_FILES_H_
