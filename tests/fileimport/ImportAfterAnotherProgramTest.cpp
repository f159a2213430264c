// A station (nobody) whose track database (its own, mode 644) another
// program of another user (4242, a plain SQLite client that may only read)
// held while the import window opened: the side files are that user's, and
// the window's connection could only read. That program has ended when the
// user clicks Start: the run takes the side files over before it counts as
// running and stores the files, as the editor's save does. Where it still
// cannot write (the database folder made read-only meanwhile), it says why
// once, before any file, and writes nothing: no track, no TAG code, no
// reference name; once the cause has gone, the same window's Start stores.
#include "ImportFixture.h"

#include "CaseNames.h"

#include <QFile>
#include <QPushButton>
#include <sys/stat.h>

namespace {

struct Moment {
  const char* name;
  bool folderReadOnly;  // the database folder, from the other program's end on
};
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class ImportAfterAnotherProgram : public AudioImportFixture, public ::testing::WithParamInterface<Moment> {
 protected:
  QString dbFolder() const { return install_->dbFolder(); }
  QString tracksPath() const { return dbFolder() + "/quarnel.mdb"; }
  void folderMode(mode_t mode) const { ::chmod(QFile::encodeName(dbFolder()).constData(), mode); }

  // What landed: the tracks' titles, the TAG codes, and the four lists the
  // import completes.
  QString landed() const {
    QStringList titles, codes;
    for (const Row& r : tracks()) titles << r.text("Titel");
    for (const Row& r : tagRows()) codes << r.text("TagAlfa") + r.text("TagNum");
    return QStringLiteral("tracks %1; codes %2; performers %3; genres %4; languages %5; tempos %6")
        .arg(titles.join(","), codes.join(","), names("Uitvoerder", "Uitvoerder").join(","),
             names("Genres", "Genre").join(","), names("Talen", "Taal").join(","), names("Tempos", "Tempo").join(","));
  }
};

const QString kStored = QStringLiteral(
    "tracks WATERLOO,BELIEVE; codes A1,C1; performers ABBA,CHER; genres Pop; languages Nederlands; tempos Medium");
const QString kNothing = QStringLiteral("tracks ; codes ; performers ; genres ; languages ; tempos ");

TEST_P(ImportAfterAnotherProgram, StoresTheFilesOrSaysOnceWhyItCannotAndWritesNothing) {
  const Moment m = GetParam();
  const QString src = folder("bron");
  wav("bron", "Abba - Waterloo.wav");
  wav("bron", "Cher - Believe.wav");
  handToUnprivilegedUser(install_->programFolder());
  handToUnprivilegedUser(drive_.path());
  folderMode(0777);
  ASSERT_EQ(::chmod(QFile::encodeName(tracksPath()).constData(), 0644), 0);
  const QString opened = openedWhileAnotherUserRead(tracksPath(), [&] {
    if (!openWindow()) return QStringLiteral("the window did not open");
    walkToStart(false, src);
    return QStringLiteral("step %1").arg(step());
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "step 5");
  if (m.folderReadOnly) folderMode(0555);

  const auto startAsTheStation = [&] {
    return asUnprivilegedUserHere([&] {
      messages_->clear();
      start();
      QStringList said;
      for (const msg::Asked& a : messages_->asked())
        said << QStringLiteral("%1 [%2, %3]").arg(a.text, a.title).arg(a.icon == msg::Icon::Critical ? "fout" : "anders");
      return said.join("\n--\n");
    });
  };
  const QString said = startAsTheStation();
  folderMode(0777);
  if (!m.folderReadOnly) {
    EXPECT_EQ(said.toStdString(), "");
    EXPECT_EQ(landed().toStdString(), kStored.toStdString());
    return;
  }
  // The take-over needs the folder: the refusal names it.
  EXPECT_EQ(said.toStdString(),
            QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                           "schrijfrechten nodig en kan niet geopend worden. [Quarnel, fout]")
                .arg(dbFolder())
                .toStdString());
  EXPECT_EQ(landed().toStdString(), kNothing.toStdString());
  // The cause gone, the same window's Start stores the files.
  EXPECT_EQ(startAsTheStation().toStdString(), "");
  EXPECT_EQ(landed().toStdString(), kStored.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Run, ImportAfterAnotherProgram,
                         ::testing::Values(Moment{"taken over once the other program ended", false},
                                           Moment{"database folder read only", true}),
                         ReadableName());

}  // namespace
