/*
 * Checks that fileNameOf and folderOf split a path only at its last forward slash: a backslash
 * stays part of the name, a doubled slash leaves no trailing slash on the folder, a file at the
 * root keeps "/" as its folder, and a trailing slash leaves the name empty.
 */
#include "core/FileUtility.h"

#include <gtest/gtest.h>

TEST(FileUtility, NameAndFolderSplitAtSlashOnly) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {
      {"/music/pop/a.mp3", "a.mp3", "/music/pop"},
      {"/music/rock/AC\\DC - Live.wav", "AC\\DC - Live.wav", "/music/rock"},
      {"\\kelvasto\\1970\\a.mp2", "\\kelvasto\\1970\\a.mp2", ""},  // not converted: one name
      {"a.wav", "a.wav", ""},
      {"/a.wav", "a.wav", "/"},
      {"/music//b.mp3", "b.mp3", "/music"},
      {"/music/pop/", "", "/music/pop"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileutil::fileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(fileutil::folderOf(c.path), c.folder) << c.path;
  }
}
