// The database check of a station (nobody) whose track database (its own,
// mode 644) another user's program (4242, a plain SQLite client) held
// first, so that the side files are that user's; the program has ended
// while the list stayed open. The check writes its marks through a
// connection of its own thread: it takes the side files over before that
// thread starts, as the editor's save does, and stores; where it still
// cannot write, it says why once, before it walks, and leaves its options
// window open with the user's ticks: once the cause is gone, Start there
// checks and stores.
#include "DatabaseCheckFixture.h"
#include "CoreTestSupport.h"
#include "widgets/Messages.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

const QString kIncomplete =
    QStringLiteral("Er zijn records in de database met ontbrekende gegevens, deze worden nu getoond in de lijst");

struct Case {
  const char* name;
  bool folderReadOnly;  // the database folder made read-only before the check
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AnotherProgram : public DatabaseCheck {
 protected:
  QString folder() const { return install_->dbFolder(); }
  QString path() const { return folder() + "/quarnel.mdb"; }
  void setFolderMode(mode_t mode) const { ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), mode), 0); }
  // The station's program folder, its database 644 in a folder everyone may
  // write, and the list opened while the other user's program read the
  // database: "1" when it opened, else why not ("child: ..." to skip on).
  QString listOpenedWhileAnotherUserRead() {
    db_.close();
    handToUnprivilegedUser(install_->programFolder());
    setFolderMode(0777);
    EXPECT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    return openedWhileAnotherUserRead(path(), [&] { return QString::number(openList() != nullptr); });
  }
};

class CheckAfterAnotherProgram : public AnotherProgram, public ::testing::WithParamInterface<Case> {};

TEST_P(CheckAfterAnotherProgram, StoresAsTheFirstWriteOrSaysOnceWhyItCannot) {
  const Case c = GetParam();
  addComplete("Complete");
  const qint64 odd = addComplete("Odd", Row{{"Genre", QVariant()}});
  const QString opened = listOpenedWhileAnotherUserRead();
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1");

  if (c.folderReadOnly) setFolderMode(0555);
  // Two boxes ticked, so that the ticks kept are the user's own.
  const auto check = [&](const std::function<void()>& start) {
    return asUnprivilegedUserHere([&] {
      messages_->clear();
      start();
      waitForTheCheck();
      return (messages_->texts() << optionsShown()).join("\n--\n");
    });
  };
  const QString said = check([&] { startCheck(true, false, true); });
  setFolderMode(0777);
  db_ = install_->open("quarnel.mdb");
  const QString refused = QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                                         "schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder());
  const QString stored = kIncomplete + "\n--\nclosed";
  EXPECT_EQ(said.toStdString(),
            (c.folderReadOnly ? refused + "\n--\nopen: chkDatabase chkTime; Start" : stored).toStdString());
  EXPECT_EQ(markedIds(), c.folderReadOnly ? QList<qint64>{} : QList<qint64>{odd});
  if (!c.folderReadOnly) return;

  // The cause gone, Start in the same window, its ticks as they were.
  ASSERT_NE(optionsWindow(), nullptr);
  db_.close();
  const QString again = check([&] {
    QTest::mouseClick(optionsWindow()->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
  });
  db_ = install_->open("quarnel.mdb");
  EXPECT_EQ(again.toStdString(), stored.toStdString());
  EXPECT_EQ(markedIds(), QList<qint64>{odd});
}

INSTANTIATE_TEST_SUITE_P(Causes, CheckAfterAnotherProgram,
                         ::testing::Values(Case{"after_the_other_program_ended", false},
                                           Case{"in_a_folder_made_read_only", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The list closed and deleted from code while it says why the check cannot
// start: nothing of it is used after the message, and the options go with it.
TEST_F(AnotherProgram, AListGoneWhileItSaysWhyTheCheckCannotStartIsNotTouchedAgain) {
  addComplete("Odd", Row{{"Genre", QVariant()}});
  const QString opened = listOpenedWhileAnotherUserRead();
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1");

  const auto optionsAtTheListsEnd = optionsWhenTheListWent();
  setFolderMode(0555);
  QStringList told;
  msg::setTestHandler([&](const msg::Asked& a) {
    told << a.text;
    if (QWidget* gone = WindowRegistry::instance().window("frmLijst")) {
      gone->close();
      delete gone;
    }
    return msg::Reply{msg::Answer::Ok, {}};
  });
  const QString left = asUnprivilegedUserHere([&] {
    startCheck(true, false, false);
    list_ = nullptr;
    QApplication::processEvents();
    return QStringLiteral("%1 %2").arg(WindowRegistry::instance().isLoaded("frmLijst")).arg(optionsShown());
  });
  setFolderMode(0777);
  EXPECT_EQ(told.join("\n--\n").toStdString(),
            QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                           "schrijfrechten nodig en kan niet geopend worden.")
                .arg(folder())
                .toStdString());
  EXPECT_EQ(left.toStdString(), "0 closed");
  // The options let go of the list before its deletion ended, while all of it was there.
  EXPECT_EQ(optionsAtTheListsEnd->toStdString(), "closed");
}

}  // namespace
