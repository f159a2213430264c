// What stands at a path, and what a deletion may remove there: a regular
// file, or a link that leads to one (the link itself, never its target).
#include "CaseNames.h"
#include "core/FileDelete.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each kind of entry that make can put at the path.
enum class Made { File, ReadOnlyFile, LinkToFile, LinkToLink, LinkToReadOnlyFile, LinkToFolder, Dangling, Loop,
                  LinkToDevice, Folder };

struct EntryCase {
  const char* name;
  Made made;
  // What entryAt must report for the entry that was made.
  fileutil::PathEntry entry;
  fileutil::DeleteResult regularOnly;  // deleteRegularFile
  fileutil::DeleteResult fileOrLink;   // deleteFileOrLinkToFile
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class PathEntries : public ::testing::TestWithParam<EntryCase> {
 protected:
  // Makes the entry at <folder>/at; files it leads to lie beside it.
  QString make(const QString& folder, Made m) {
    // Every entry is made at the name "at"; a link's file is "target" beside it, and the test
    // reads that file afterwards.
    const QString at = folder + "/at";
    const auto file = [&](const QString& path, bool readOnly) {
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("sound");
      f.close();
      // Leaves only read rights for owner and others, and both delete functions must refuse such a
      // file, even through a link.
      if (readOnly) QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);
    };
    const auto link = [&](const QString& target, const QString& path) {
      EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    };
    switch (m) {
      case Made::File: file(at, false); break;
      case Made::ReadOnlyFile: file(at, true); break;
      case Made::LinkToFile: file(folder + "/target", false); link(folder + "/target", at); break;
      case Made::LinkToLink:
        file(folder + "/target", false);
        link(folder + "/target", folder + "/between");
        link(folder + "/between", at);
        break;
      case Made::LinkToReadOnlyFile: file(folder + "/target", true); link(folder + "/target", at); break;
      // A link to the very folder that holds it.
      case Made::LinkToFolder: link(folder, at); break;
      case Made::Dangling: link(folder + "/none", at); break;
      // A link that points to itself, so following it never ends at a file.
      case Made::Loop: link(at, at); break;
      // /dev/null is a device, not a regular file, so a link to it counts as Other.
      case Made::LinkToDevice: link("/dev/null", at); break;
      case Made::Folder: EXPECT_TRUE(QDir().mkdir(at)); break;
    }
    return at;
  }
};

TEST_P(PathEntries, AreToldApartAndOnlyAFileOrALinkToOneIsDeleted) {
  const EntryCase& c = GetParam();
  // Each case runs twice in a fresh folder, once for each delete function, since the first run may
  // already remove the entry.
  for (bool linksToo : {false, true}) {
    QTemporaryDir dir;
    const QString at = make(dir.path(), c.made);
    EXPECT_EQ(fileutil::entryAt(at), c.entry);
    const fileutil::DeleteResult r = linksToo ? fileutil::deleteFileOrLinkToFile(at) : fileutil::deleteRegularFile(at);
    EXPECT_EQ(r, linksToo ? c.fileOrLink : c.regularOnly) << (linksToo ? "file or link" : "regular file");
    // An entry is gone exactly when the delete reported Deleted.
    const bool gone = r == fileutil::DeleteResult::Deleted;
    EXPECT_EQ(fileutil::entryAt(at) == fileutil::PathEntry::Nothing, gone);
    // What a link leads to stays, whatever went.
    if (QFile::exists(dir.path() + "/target") || c.made == Made::LinkToFile) {
      QFile target(dir.path() + "/target");
      ASSERT_TRUE(target.open(QIODevice::ReadOnly));
      EXPECT_EQ(target.readAll(), "sound");
    }
  }
}

using E = fileutil::PathEntry;
using D = fileutil::DeleteResult;
// deleteRegularFile refuses every link. deleteFileOrLinkToFile deletes a link that leads, even
// through another link, to a writable regular file. Both refuse read-only files, folders, devices,
// dangling links and loops.
const EntryCase kEntries[] = {
    {"regular file", Made::File, E::RegularFile, D::Deleted, D::Deleted},
    {"read only file", Made::ReadOnlyFile, E::RegularFile, D::Refused, D::Refused},
    {"link to a file", Made::LinkToFile, E::LinkToRegularFile, D::Refused, D::Deleted},
    {"link to a link to a file", Made::LinkToLink, E::LinkToRegularFile, D::Refused, D::Deleted},
    {"link to a read only file", Made::LinkToReadOnlyFile, E::LinkToRegularFile, D::Refused, D::Refused},
    {"link to a folder", Made::LinkToFolder, E::Other, D::Refused, D::Refused},
    {"dangling link", Made::Dangling, E::Other, D::Refused, D::Refused},
    {"link loop", Made::Loop, E::Other, D::Refused, D::Refused},
    {"link to a device", Made::LinkToDevice, E::Other, D::Refused, D::Refused},
    {"folder", Made::Folder, E::Other, D::Refused, D::Refused},
};
// One test per row, named after its case by ReadableName.
INSTANTIATE_TEST_SUITE_P(FileDelete, PathEntries, ::testing::ValuesIn(kEntries), ReadableName());

}  // namespace
