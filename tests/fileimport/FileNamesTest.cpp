// The names under which the import finds and stores sound files: a name with
// a control character, which the playout side reads with a blank in its
// place, and links in the import folder. The window is driven as a user
// drives it; each test checks the stored path, the file on disk and the
// export line.
#include "ImportFixture.h"

#include "CaseNames.h"
#include "sound/SoundLength.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNotImported = QStringLiteral("Aantal bestanden dat niet ge-importeerd kon worden : 1");
const QString kDelete = QStringLiteral("Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?");
const QString kReadOnly = QStringLiteral("Bestanden zijn Alleen-Lezen, kunnen niet automatisch gewist worden");
const QString kDeleted = QStringLiteral("Bestanden zijn gewist");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// What stands at a path, the path's own entry (a link is not followed).
enum class Entry { Nothing, File, Link, Other };
Entry entryAt(const QString& path) {
  struct stat st {};
  if (::lstat(native(path).constData(), &st) != 0) return Entry::Nothing;
  if (S_ISREG(st.st_mode)) return Entry::File;
  return S_ISLNK(st.st_mode) ? Entry::Link : Entry::Other;
}

QString linkTarget(const QString& path) {
  char buf[4096];
  const ssize_t n = ::readlink(native(path).constData(), buf, sizeof buf);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
}

bool makeLink(const QString& target, const QString& link) {
  return ::symlink(native(target).constData(), native(link).constData()) == 0;
}

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry of a folder by its own name, links and hidden names included.
QStringList entriesOf(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

// The export line's folder and file name fields (the 4th and 5th).
QStringList whereOf(const QString& line) { return line.split(';').mid(3, 2); }

}  // namespace

// --- A control character in a file name ---

// A line break, a tab or another control character in a name is a blank in
// the export line; the file is renamed (left in place) or copied to that
// spelling, so that the stored path, the file and the line name one file.
struct ControlCase {
  const char* name;
  QString fileName;
  QString readable;  // the name with a blank for each control character
  bool copy;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCharacterNames : public AudioImportFixture, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCharacterNames, AreRenamedOrCopiedToTheSpellingTheExportLineHas) {
  const ControlCase& c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron");
  ASSERT_FALSE(wav("bron", c.fileName, 2500).isEmpty());
  const QString dest = c.copy ? folder("doel") : src;

  walkToStart(false, src, {}, c.copy ? dest : QString());
  ASSERT_EQ(step(), 5);
  EXPECT_EQ(listedFiles(), QStringList{c.readable});
  if (c.copy) messages_->answer(msg::Answer::Yes).answer(msg::Answer::Ok);
  start();

  ASSERT_EQ(tracks().size(), 1);
  const QString path = tracks()[0].text("path");
  EXPECT_EQ(path, dest + "/" + c.readable);
  EXPECT_EQ(entryAt(path), Entry::File);
  EXPECT_EQ(sound::lengthMs(path).value_or(-1), 2500);  // the stored path opens the file
  ASSERT_EQ(journalRows().size(), 1);
  EXPECT_EQ(journalRows()[0].text("path"), path);
  ASSERT_EQ(exportLines().size(), 1);
  EXPECT_EQ(whereOf(exportLines()[0]), (QStringList{dest, c.readable}));
  // Nothing is left under the name with the control character.
  EXPECT_EQ(entryAt(src + "/" + c.fileName), Entry::Nothing);
  if (c.copy) {
    EXPECT_EQ(messages_->texts(), (QStringList{kDelete, kDeleted}));
    EXPECT_TRUE(entriesOf(src).isEmpty());
    EXPECT_EQ(entriesOf(dest), QStringList{c.readable});
  } else {
    EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join(" | ").toStdString();
    EXPECT_EQ(entriesOf(src), QStringList{c.readable});
  }
}

const ControlCase kControlCases[] = {
    {"tab left in place", "Tab\there - Een.wav", "Tab here - Een.wav", false},
    {"line feed left in place", "Line\nfeed - Twee.wav", "Line feed - Twee.wav", false},
    {"carriage return left in place", "Cr\rlf - Drie.wav", "Cr lf - Drie.wav", false},
    {"escape and delete left in place", "Esc\x1b - Vier\x7f.wav", "Esc  - Vier .wav", false},
    {"next line left in place", QString::fromUtf8("Nel\u0085 - Vijf.wav"), "Nel  - Vijf.wav", false},
    {"tab copied", "Tab\there - Een.wav", "Tab here - Een.wav", true},
    {"line feed copied", "Line\nfeed - Twee.wav", "Line feed - Twee.wav", true},
    {"carriage return and line feed copied", "Cr\r\nlf - Drie.wav", "Cr  lf - Drie.wav", true},
};
INSTANTIATE_TEST_SUITE_P(Run, ControlCharacterNames, ::testing::ValuesIn(kControlCases), ReadableName());

// The names the track takes from such a file name have blanks in the same
// places, in the track, the journal row and the export line alike.
TEST_F(AudioImportFixture, ControlCharactersOfANameAreBlanksInTheStoredNames) {
  withJournal("AutoExport=1\r\n");
  const QString name = QStringLiteral("Tab\there - Line\nbreak\x7f.wav");
  wav("bron", name);
  const QString src = folder("bron");
  walkToStart(false, src);
  ASSERT_EQ(step(), 5);
  EXPECT_EQ(listedFiles(), QStringList{"Tab here - Line break .wav"});  // on one line
  start();
  ASSERT_EQ(tracks().size(), 1);
  ASSERT_EQ(journalRows().size(), 1);
  for (const Row& r : {tracks()[0], journalRows()[0]}) {
    EXPECT_EQ(r.text("Artiest"), "TAB HERE");
    EXPECT_EQ(r.text("Titel"), "LINE BREAK ");
    EXPECT_EQ(r.text("path"), src + "/Tab here - Line break .wav");
  }
  EXPECT_TRUE(QFileInfo(tracks()[0].text("path")).isFile());
  EXPECT_EQ(exportLines(), QStringList{"TT1;TAB HERE;LINE BREAK ;" + src + ";Tab here - Line break .wav"});
}

// Two files whose names differ only in control characters (or a blank in
// place of one) share one readable spelling: it is never given twice. The
// file that has it already keeps it; of two that both lack it, the first
// gets it. The other stays as it is and is not imported.
struct TwinFile {
  QString name;
  long ms;
};
struct TwinCase {
  const char* name;
  QList<TwinFile> files;
  bool copy;
  QList<msg::Answer> answers;
  QStringList messages;
  long storedMs;            // the length of the file the one track has
  QStringList sourcesLeft;  // by their own names
};
void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class TwinNames : public AudioImportFixture, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinNames, AreNeverGivenOneNameTwice) {
  const TwinCase& c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron");
  for (const TwinFile& f : c.files) ASSERT_FALSE(wav("bron", f.name, f.ms).isEmpty());
  const QString dest = c.copy ? folder("doel") : src;
  walkToStart(false, src, {}, c.copy ? dest : QString());
  ASSERT_EQ(step(), 5);
  for (msg::Answer a : c.answers) messages_->answer(a);
  start();

  EXPECT_EQ(messages_->texts(), c.messages);
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks()[0].text("path"), dest + "/a b - x.wav");
  EXPECT_EQ(sound::lengthMs(dest + "/a b - x.wav").value_or(-1), c.storedMs);
  EXPECT_EQ(exportLines().size(), 1);
  QStringList left = c.sourcesLeft;
  left.sort();
  EXPECT_EQ(entriesOf(src), left);
  if (c.copy) EXPECT_EQ(entriesOf(dest), QStringList{"a b - x.wav"});
}

const QString kTwinQuestion = QStringLiteral("a b met x Zit reeds in de database, toch importeren ?");
const TwinCase kTwins[] = {
    {"readable twin left in place",
     {{"a b - x.wav", 1500}, {"a\tb - x.wav", 2500}},
     false,
     {msg::Answer::Ok},
     {kNotImported},
     1500,
     {"a b - x.wav", "a\tb - x.wav"}},
    {"readable twin copied",
     {{"a b - x.wav", 1500}, {"a\tb - x.wav", 2500}},
     true,
     {msg::Answer::Ok, msg::Answer::Yes, msg::Answer::Ok},
     {kNotImported, kDelete, kDeleted},
     1500,
     {"a\tb - x.wav"}},
    {"two unreadable twins left in place",
     {{"a\tb - x.wav", 1500}, {"a\nb - x.wav", 2500}},
     false,
     {msg::Answer::Yes, msg::Answer::Ok},
     {kTwinQuestion, kNotImported},
     1500,
     {"a b - x.wav", "a\nb - x.wav"}},
    {"two unreadable twins copied",
     {{"a\tb - x.wav", 1500}, {"a\nb - x.wav", 2500}},
     true,
     {msg::Answer::Yes, msg::Answer::Ok, msg::Answer::Yes, msg::Answer::Ok},
     {kTwinQuestion, kNotImported, kDelete, kDeleted},
     1500,
     {"a\nb - x.wav"}},
};
INSTANTIATE_TEST_SUITE_P(Run, TwinNames, ::testing::ValuesIn(kTwins), ReadableName());

// --- Links in the import folder ---

// A link that leads to a regular file is listed and imported like a file; a
// link to anything else is left out.
struct FolderEntry {
  const char* name;
  enum Kind { File, LinkToFile, LinkToLink, LinkToFolder, Dangling, Loop, LinkToDevice } kind;
  bool listed;
};

TEST_F(AudioImportFixture, LinksToSoundFilesAreListedAndImportedOthersLeftOut) {
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron"), elsewhere = folder("elders");
  const QString target = wav("elders", "echt.wav", 2500);
  const QByteArray before = contentOf(target);
  const FolderEntry entries[] = {
      {"a - gewoon.wav", FolderEntry::File, true},
      {"b - link.wav", FolderEntry::LinkToFile, true},
      {"c - via link.wav", FolderEntry::LinkToLink, true},
      {"d - map.wav", FolderEntry::LinkToFolder, false},
      {"e - weg.wav", FolderEntry::Dangling, false},
      {"f - lus.wav", FolderEntry::Loop, false},
      {"g - apparaat.wav", FolderEntry::LinkToDevice, false},
  };
  QStringList listed;
  for (const FolderEntry& e : entries) {
    const QString at = src + "/" + e.name;
    switch (e.kind) {
      case FolderEntry::File: ASSERT_FALSE(wav("bron", e.name, 1500).isEmpty()); break;
      case FolderEntry::LinkToFile: ASSERT_TRUE(makeLink(target, at)); break;
      case FolderEntry::LinkToLink: ASSERT_TRUE(makeLink(src + "/b - link.wav", at)); break;
      case FolderEntry::LinkToFolder: ASSERT_TRUE(makeLink(elsewhere, at)); break;
      case FolderEntry::Dangling: ASSERT_TRUE(makeLink(elsewhere + "/nergens.wav", at)); break;
      case FolderEntry::Loop: ASSERT_TRUE(makeLink(at, at)); break;
      case FolderEntry::LinkToDevice: ASSERT_TRUE(makeLink("/dev/null", at)); break;
    }
    if (e.listed) listed << e.name;
  }

  walkToStart(false, src);
  ASSERT_EQ(step(), 5);
  EXPECT_EQ(listedFiles(), listed);
  EXPECT_EQ(control<QLabel>("lblAantalWav")->text(),
            QStringLiteral("Aantal gevonden bestanden : %1").arg(listed.size()));
  start();

  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join(" | ").toStdString();
  QStringList paths, lines;
  for (const Row& r : tracks()) paths << r.text("path");
  for (const QString& l : exportLines()) lines << whereOf(l).join('/');
  QStringList expected;
  for (const QString& name : listed) expected << src + "/" + name;
  EXPECT_EQ(paths, expected);
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(tracks().size(), 3);
  EXPECT_EQ(tracks()[1].integer("LengteSec"), 2);  // read through the link
  EXPECT_EQ(tracks()[2].integer("LengteSec"), 2);
  EXPECT_EQ(contentOf(target), before);
  EXPECT_EQ(entryAt(src + "/b - link.wav"), Entry::Link);
}

// Whatever the run renames or deletes of a linked sound file is the link
// itself; the file it leads to stays as it was, under its own name.
struct LinkCase {
  const char* name;
  QString linkName;
  bool copy;
  bool targetInDestination;  // the link leads to the file its copy would be
  bool readOnlyTarget;
  msg::Answer deletion;
  QStringList messages;
  QString storedName;  // the file name of the stored path
  Entry left;          // what stands at the link's own name after the run
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkedSoundFiles : public AudioImportFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedSoundFiles, AreImportedAndOnlyTheLinkIsRenamedOrDeleted) {
  const LinkCase& c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron");
  const QString dest = c.copy ? folder("doel") : src;
  const QString target =
      c.targetInDestination ? wav("doel", "b - link.wav", 2500) : wav("elders", "echt.wav", 2500);
  ASSERT_FALSE(target.isEmpty());
  if (c.readOnlyTarget) QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther);
  const QByteArray before = contentOf(target);
  const QString link = src + "/" + c.linkName;
  ASSERT_TRUE(makeLink(target, link));

  walkToStart(false, src, {}, c.copy ? dest : QString());
  ASSERT_EQ(step(), 5);
  EXPECT_EQ(listedFiles(), QStringList{c.storedName});
  if (c.copy) messages_->answer(c.deletion).answer(msg::Answer::Ok);
  start();

  EXPECT_EQ(messages_->texts(), c.messages);
  ASSERT_EQ(tracks().size(), 1);
  const QString path = tracks()[0].text("path");
  EXPECT_EQ(path, dest + "/" + c.storedName);
  EXPECT_EQ(sound::lengthMs(path).value_or(-1), 2500);
  ASSERT_EQ(exportLines().size(), 1);
  EXPECT_EQ(whereOf(exportLines()[0]), (QStringList{dest, c.storedName}));
  // The file the link leads to: untouched.
  EXPECT_EQ(entryAt(target), Entry::File);
  EXPECT_EQ(contentOf(target), before);
  // The link: still there (renamed in place, or kept), or gone.
  EXPECT_EQ(entryAt(link), c.left);
  if (!c.copy) {
    EXPECT_EQ(entryAt(path), Entry::Link);
    EXPECT_EQ(linkTarget(path), target);
  } else if (!c.targetInDestination) {
    EXPECT_EQ(entryAt(path), Entry::File);  // a copy, not a second link
  }
}

const LinkCase kLinks[] = {
    {"left in place", "b - link.wav", false, false, false, msg::Answer::No, {}, "b - link.wav", Entry::Link},
    {"left in place with a tab in its name", "b\tlink - x.wav", false, false, false, msg::Answer::No, {},
     "b link - x.wav", Entry::Nothing},
    {"copied and the link deleted", "b - link.wav", true, false, false, msg::Answer::Yes, {kDelete, kDeleted},
     "b - link.wav", Entry::Nothing},
    {"copied with a line break in its name", "b\nlink - x.wav", true, false, false, msg::Answer::Yes,
     {kDelete, kDeleted}, "b link - x.wav", Entry::Nothing},
    {"copied and kept", "b - link.wav", true, false, false, msg::Answer::No, {kDelete}, "b - link.wav", Entry::Link},
    {"read only target keeps the link", "b - link.wav", true, false, true, msg::Answer::Yes, {kDelete, kReadOnly},
     "b - link.wav", Entry::Link},
    {"leading to the file its copy would be", "b - link.wav", true, true, false, msg::Answer::Yes,
     {kDelete, kDeleted}, "b - link.wav", Entry::Link},
};
INSTANTIATE_TEST_SUITE_P(Run, LinkedSoundFiles, ::testing::ValuesIn(kLinks), ReadableName());
