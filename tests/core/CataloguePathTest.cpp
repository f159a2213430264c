/*
 * Checks how catalogue path text of the old and the new form becomes a list of path names, or a
 * fault, both as a path on the medium and as one under a destination. Then, on a real directory,
 * checks that names placed under a root stay under it once links are resolved, that a name the
 * system would cut at a NUL is refused, and that a path on the medium is found without regard to
 * case. A table of cases drives the first part; the PathsOnDisk fixture builds one tree of folders
 * and links for the rest.
 */
#include "core/CataloguePath.h"
#include "core/MediumPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using catpath::Fault;
using catpath::Form;

namespace {

// Holds the input and the expected result of both conversions for one path text.
struct PathCase {
  const char* name;
  const char* text;
  Form form;
  // A fault name in place of the components means the conversion is expected to refuse.
  const char* onMedium;     // components joined by '|', or a fault name
  const char* destination;  // the same for underDestination
};

// Shown by its name in test listings and failures.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The components joined by '|' when the conversion succeeded, otherwise the name of its fault; any
// other value ends in "?", which no expected result holds.
std::string show(const catpath::Parts& p) {
  if (p.ok()) return p.names.join('|').toStdString();
  switch (p.fault) {
    case Fault::Empty: return "Empty";
    case Fault::NotInCatalogueFolder: return "NotInCatalogueFolder";
    case Fault::Absolute: return "Absolute";
    case Fault::DrivePrefix: return "DrivePrefix";
    case Fault::ParentOrSelf: return "ParentOrSelf";
    case Fault::ControlCharacter: return "ControlCharacter";
    case Fault::NoFileName: return "NoFileName";
    case Fault::OutsideRoot: return "OutsideRoot";
    case Fault::None: break;
  }
  return "?";
}

class CataloguePathCases : public ::testing::TestWithParam<PathCase> {};

// Each path text goes through both conversions, which may differ: in the old form only a path
// inside the catalogue folder has a place under the destination.
TEST_P(CataloguePathCases, BecomeComponentsOrAreRefused) {
  const PathCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  EXPECT_EQ(show(catpath::onMedium(text, c.form)), c.onMedium);
  EXPECT_EQ(show(catpath::underDestination(text, c.form)), c.destination);
}

// In the old form underDestination needs a leading separator and "kelvasto" in any case as first
// folder, then drops it; onMedium keeps every name, doubled separators fold into one, and a
// leading "\\\\" counts as Absolute. In the new form both give the same names, any leading
// separator is Absolute, a colon anywhere is DrivePrefix, and tab or \x01 is a ControlCharacter.
const PathCase kPathCases[] = {
    {"OldDecadeFile", "\\kelvasto\\1970\\a.mp2", Form::Old, "kelvasto|1970|a.mp2", "1970|a.mp2"},
    {"OldCatalogueFolderAnyCase", "\\KELVASTO\\1980\\C.WAV", Form::Old, "KELVASTO|1980|C.WAV", "1980|C.WAV"},
    {"OldForwardSlashes", "/kelvasto/1990/z.mp2", Form::Old, "kelvasto|1990|z.mp2", "1990|z.mp2"},
    {"OldFileInCatalogueFolder", "\\kelvasto\\a.mp2", Form::Old, "kelvasto|a.mp2", "a.mp2"},
    {"OldDoubledSeparator", "\\kelvasto\\1970\\\\a.mp2", Form::Old, "kelvasto|1970|a.mp2", "1970|a.mp2"},
    {"OldDecadeBeyondTheSix", "\\kelvasto\\2010\\d.mp2", Form::Old, "kelvasto|2010|d.mp2", "2010|d.mp2"},
    {"OldOutsideCatalogueFolder", "\\etc\\passwd", Form::Old, "etc|passwd", "NotInCatalogueFolder"},
    {"OldLookalikeFolder", "\\kelvastox\\a.mp2", Form::Old, "kelvastox|a.mp2", "NotInCatalogueFolder"},
    {"OldWithoutLeadingSeparator", "kelvasto\\1970\\a.mp2", Form::Old, "kelvasto|1970|a.mp2", "NotInCatalogueFolder"},
    {"OldCatalogueFolderOnly", "\\kelvasto\\", Form::Old, "NoFileName", "NoFileName"},
    {"OldParent", "\\kelvasto\\..\\..\\etc\\passwd", Form::Old, "ParentOrSelf", "ParentOrSelf"},
    {"OldSelf", "\\kelvasto\\.\\a.mp2", Form::Old, "ParentOrSelf", "ParentOrSelf"},
    {"OldDrive", "c:\\kelvasto\\a.mp2", Form::Old, "DrivePrefix", "DrivePrefix"},
    {"OldNetworkPath", "\\\\server\\kelvasto\\a.mp2", Form::Old, "Absolute", "Absolute"},
    {"OldLineBreak", "\\kelvasto\\1970\\a\nb.mp2", Form::Old, "ControlCharacter", "ControlCharacter"},
    {"OldTrailingSeparator", "\\kelvasto\\1970\\", Form::Old, "NoFileName", "NoFileName"},
    {"OldEmpty", "", Form::Old, "Empty", "Empty"},
    {"NewRelative", "pop\\a.mp3", Form::New, "pop|a.mp3", "pop|a.mp3"},
    {"NewAccentsAndBlanks", "chanson\\Été d'or .wav", Form::New, "chanson|Été d'or .wav", "chanson|Été d'or .wav"},
    {"NewLeadingSeparator", "\\pop\\a.mp3", Form::New, "Absolute", "Absolute"},
    {"NewSlashRoot", "/etc/passwd", Form::New, "Absolute", "Absolute"},
    {"NewReadingDefault", "c:\\", Form::New, "DrivePrefix", "DrivePrefix"},
    {"NewColonInside", "pop\\a:b.mp3", Form::New, "DrivePrefix", "DrivePrefix"},
    {"NewParent", "pop\\..\\..\\x.mp3", Form::New, "ParentOrSelf", "ParentOrSelf"},
    {"NewDotOnly", ".", Form::New, "ParentOrSelf", "ParentOrSelf"},
    {"NewTab", "pop\\a\tb.mp3", Form::New, "ControlCharacter", "ControlCharacter"},
    {"NewNul", "pop\\a\x01.mp3", Form::New, "ControlCharacter", "ControlCharacter"},
};

// Each instance is named after its case, so a failing path is shown by its name.
INSTANTIATE_TEST_SUITE_P(Paths, CataloguePathCases, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// A medium and a destination with links inside and out.
class PathsOnDisk : public ::testing::Test {
 protected:
  // Under root: a real folder "in", a link "out" leading to a folder beside the root, a link
  // "inside" leading back to "in", a link "broken" leading nowhere, and in/link.mp3 leading to a
  // file outside.
  void SetUp() override {
    root_ = dir_.path() + "/root";
    QDir().mkpath(root_ + "/in");
    QDir().mkpath(dir_.path() + "/elsewhere");
    QFile::link(dir_.path() + "/elsewhere", root_ + "/out");
    QFile::link(root_ + "/in", root_ + "/inside");
    QFile::link(dir_.path() + "/nothing", root_ + "/broken");
    QFile outside(dir_.path() + "/elsewhere/x.mp3");
    outside.open(QIODevice::WriteOnly);
    QFile::link(dir_.path() + "/elsewhere/x.mp3", root_ + "/in/link.mp3");
  }
  // Gives the full path, or nothing when the names would lead out of the root or cannot be placed.
  std::optional<QString> place(const QStringList& names, catpath::Use use) {
    return catpath::placeUnder(root_, names, use);
  }
  QTemporaryDir dir_;
  QString root_;
};

TEST_F(PathsOnDisk, StayUnderTheirRootWithLinksResolved) {
  using catpath::Use;
  // The path keeps the names as given, also through the link "inside", and Replace accepts folders
  // that do not exist yet.
  EXPECT_EQ(place({"in", "a.mp3"}, Use::Read), root_ + "/in/a.mp3");
  EXPECT_EQ(place({"inside", "a.mp3"}, Use::Read), root_ + "/inside/a.mp3");
  EXPECT_EQ(place({"1970", "new", "a.mp3"}, Use::Replace), root_ + "/1970/new/a.mp3");
  // A link leading out of the root is refused for both uses, and a broken link is refused for
  // Replace.
  EXPECT_FALSE(place({"out", "a.mp3"}, Use::Read));
  EXPECT_FALSE(place({"out", "a.mp3"}, Use::Replace));
  EXPECT_FALSE(place({"broken", "a.mp3"}, Use::Replace));
  // A link at the file itself: read through it leads out, a rename replaces it.
  EXPECT_FALSE(place({"in", "link.mp3"}, Use::Read));
  EXPECT_EQ(place({"in", "link.mp3"}, Use::Replace), root_ + "/in/link.mp3");
  // A ".." name is refused, and so is a root that does not exist.
  EXPECT_FALSE(place({"..", "x"}, Use::Replace));
  EXPECT_FALSE(catpath::placeUnder(dir_.path() + "/missing", {"a.mp3"}, Use::Replace));
}

// Qt refuses a name holding NUL as a file that does not exist, but the system
// reads it only up to the NUL: "out\0x" would be the link leading out.
TEST_F(PathsOnDisk, RefusesANameTheSystemWouldCutAtANul) {
  using catpath::Use;
  // "out", a NUL, then "x": cut at the NUL it would name the link leading out of the root.
  const QString cut = QStringLiteral("out") + QChar(0) + QStringLiteral("x");
  EXPECT_FALSE(place({cut}, Use::Read));
  EXPECT_FALSE(place({cut, "a.mp3"}, Use::Replace));
  // A NUL in the last name is refused as well, not only in a folder name.
  EXPECT_FALSE(place({"in", QStringLiteral("a") + QChar(0) + QStringLiteral(".mp3")}, Use::Replace));
}

// The tree holds names in other cases and two files that differ only in case.
TEST_F(PathsOnDisk, MediumNamesAreFoundWithoutRegardToCase) {
  QDir().mkpath(root_ + "/KELVASTO/1970");
  QDir().mkpath(root_ + "/pop");
  for (const char* f : {"/KELVASTO/1970/A.MP2", "/pop/Sky.mp3", "/pop/SKY.mp3", "/pop/Été.wav"}) {
    QFile file(root_ + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto locate = [&](const char* text, Form form) { return medium::locate(root_, QString::fromUtf8(text), form); };
  // Each name is matched without regard to case; of two files that differ only in case the one
  // named exactly is taken, and with no exact match neither is.
  EXPECT_EQ(locate("\\kelvasto\\1970\\a.mp2", Form::Old).path, root_ + "/KELVASTO/1970/A.MP2");
  EXPECT_EQ(locate("pop\\Sky.mp3", Form::New).path, root_ + "/pop/Sky.mp3");  // as named, though two match
  EXPECT_FALSE(locate("pop\\sky.mp3", Form::New).found());                    // two candidates: neither
  EXPECT_EQ(locate("POP\\été.WAV", Form::New).path, root_ + "/pop/Été.wav");
  // A file that is missing is not found yet carries no fault, which tells it apart from a path
  // that is refused.
  EXPECT_FALSE(locate("pop\\missing.mp3", Form::New).found());
  EXPECT_EQ(locate("pop\\missing.mp3", Form::New).fault, Fault::None);
  EXPECT_EQ(locate("pop\\..\\..\\etc\\passwd", Form::New).fault, Fault::ParentOrSelf);
  // The link leading out of the root makes the path OutsideRoot even though its file exists.
  EXPECT_EQ(locate("out\\x.mp3", Form::New).fault, Fault::OutsideRoot);
}

}  // namespace
