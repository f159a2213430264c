// The database check of a station (nobody) whose track database (its own,
// mode 644) another user's program (4242, a plain SQLite client) held
// first, so that the side files are that user's; the program has ended
// while the list stayed open. The check writes its marks through a
// connection of its own thread: it takes the side files over before that
// thread starts, as the editor's save does, and stores; where it still
// cannot write, it says why once, before it walks.
#include "DatabaseCheckFixture.h"
#include "CoreTestSupport.h"

#include <QFile>
#include <sys/stat.h>

namespace {

const QString kIncomplete =
    QStringLiteral("Er zijn records in de database met ontbrekende gegevens, deze worden nu getoond in de lijst");

struct Case {
  const char* name;
  bool folderReadOnly;  // the database folder made read-only before the check
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CheckAfterAnotherProgram : public DatabaseCheck, public ::testing::WithParamInterface<Case> {
 protected:
  QString folder() const { return install_->dbFolder(); }
  QString path() const { return folder() + "/quarnel.mdb"; }
  void setFolderMode(mode_t mode) const { ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), mode), 0); }
};

TEST_P(CheckAfterAnotherProgram, StoresAsTheFirstWriteOrSaysOnceWhyItCannot) {
  const Case c = GetParam();
  addComplete("Complete");
  const qint64 odd = addComplete("Odd", Row{{"Genre", QVariant()}});
  db_.close();
  handToUnprivilegedUser(install_->programFolder());
  setFolderMode(0777);
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

  const QString opened = openedWhileAnotherUserRead(path(), [&] { return QString::number(openList() != nullptr); });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1");

  if (c.folderReadOnly) setFolderMode(0555);
  const QString said = asUnprivilegedUserHere([&] {
    messages_->clear();
    runCheck(true, false, false);
    return messages_->texts().join("\n--\n");
  });
  setFolderMode(0777);
  db_ = install_->open("quarnel.mdb");
  const QString refused = QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                                         "schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder());
  EXPECT_EQ(said.toStdString(), (c.folderReadOnly ? refused : kIncomplete).toStdString());
  EXPECT_EQ(markedIds(), c.folderReadOnly ? QList<qint64>{} : QList<qint64>{odd});
}

INSTANTIATE_TEST_SUITE_P(Causes, CheckAfterAnotherProgram,
                         ::testing::Values(Case{"after_the_other_program_ended", false},
                                           Case{"in_a_folder_made_read_only", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
