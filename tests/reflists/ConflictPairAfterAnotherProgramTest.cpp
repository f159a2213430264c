// A conflict pair saved by a station (nobody) whose track database (its own,
// mode 644) another user's program (4242, a plain SQLite client) held first,
// so that the side files are that user's; the program has ended while the
// conflict window and the track list stayed open. The save takes the side
// files over, as the editor's save does, and stores the pair; where it still
// cannot write it says why once, the pair stays to be saved, and the same
// save stores it once the cause has gone.
#include "RefListTestSupport.h"

#include "CoreTestSupport.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowNames.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>

namespace {

const QString kBar = QStringLiteral("tlbConflict");

struct Case {
  const char* name;
  bool folderReadOnly;  // the database folder made read-only before the save
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConflictPairAfterAnotherProgram : public RefListTest, public ::testing::WithParamInterface<Case> {
 protected:
  QString folder() const { return inst.dbFolder(); }
  QString path() const { return folder() + "/quarnel.mdb"; }
  void setFolderMode(mode_t mode) const { ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), mode), 0); }
  // Types a name over the combo's text, as a user who knows it.
  static void choose(QWidget* w, const char* name, const QString& text) {
    auto* c = child<QComboBox>(w, name);
    ASSERT_NE(c, nullptr);
    typeOver(c->lineEdit(), text);
    QTest::keyClick(c->lineEdit(), Qt::Key_Escape);  // the completion list closes
  }
  QStringList pairs() const {
    QStringList out;
    for (const Row& r : inst.open("quarnel.mdb").rows("SELECT Naam1, Naam2 FROM Conflict ORDER BY id"))
      out << r.text("Naam1") + "/" + r.text("Naam2");
    return out;
  }
};

TEST_P(ConflictPairAfterAnotherProgram, TheSaveStoresThePairOrSaysOnceWhyAndKeepsIt) {
  const Case c = GetParam();
  for (const char* n : {"ABBA", "CHER"}) refDb.insert("Uitvoerder", {{"Uitvoerder", n}});
  refDb.close();
  tracksDb.close();
  defineTrackListWindows();
  handToUnprivilegedUser(inst.programFolder());
  setFolderMode(0777);
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

  const QString opened = openedWhileAnotherUserRead(path(), [&] {
    const bool list = show(wnd::kList) != nullptr;
    const bool pairs = show(wnd::kConflict) != nullptr;
    return QStringLiteral("%1 %2").arg(list).arg(pairs);
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1 1");

  // A new pair, its names chosen, saved.
  if (c.folderReadOnly) setFolderMode(0555);
  const QString said = asUnprivilegedUserHere([&] {
    QWidget* w = window(wnd::kConflict);
    clickButton(w, kBar, 1);
    choose(w, "SSDBCombo1", "ABBA");
    choose(w, "SSDBCombo2", "CHER");
    messages.clear();
    clickButton(w, kBar, 6);
    return QStringList({messages.texts().join("\n--\n"), QString::number(enabledButtons(w, kBar).last())})
        .join("\n==\n");
  });
  setFolderMode(0777);
  const QString refused = QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                                         "schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder());
  // Refused: said once, and the window still adds the pair (its save shows).
  EXPECT_EQ(said.toStdString(), (c.folderReadOnly ? refused + "\n==\n1" : QStringLiteral("\n==\n0")).toStdString());
  EXPECT_EQ(pairs(), c.folderReadOnly ? QStringList{} : QStringList{"ABBA/CHER"});
  if (!c.folderReadOnly) return;

  // The cause gone, the same save stores the pair that was kept.
  const QString again = asUnprivilegedUserHere([&] {
    messages.clear();
    clickButton(window(wnd::kConflict), kBar, 6);
    return messages.texts().join("\n--\n");
  });
  EXPECT_EQ(again.toStdString(), "");
  EXPECT_EQ(pairs(), QStringList{"ABBA/CHER"});
}

INSTANTIATE_TEST_SUITE_P(Causes, ConflictPairAfterAnotherProgram,
                         ::testing::Values(Case{"after_the_other_program_ended", false},
                                           Case{"in_a_folder_made_read_only", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
