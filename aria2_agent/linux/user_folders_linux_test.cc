/*
 * Checks DownloadDirOf with home "/h": $HOME expansion, absolute values, and the relative,
 * unterminated, indented and empty inputs that give "".
 */
#include "aria2_agent/linux/user_folders_linux.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

TEST(UserFoldersTest, DownloadDirOfUserDirsFile) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
       "/h/Téléchargements"},
      {"XDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", ""},
      {"  XDG_DOWNLOAD_DIR=\"/indented\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadDirOf(c.text, "/h"), c.expected) << c.text;
}

}  // namespace
}  // namespace zq
