// The editor's own writes to the reference lists (data.mdb), as the first
// write after another user's program ended: a "+" beside a list and the fill
// from a sound file's tags. The station (nobody) opened the editor while a
// plain SQLite client of another user (4242) read data.mdb, so the side
// files are that user's and the editor's connection to the lists could only
// read. Once that program has ended, each write takes the side files over as
// the save does and stores the name. With the database folder read-only
// instead, each says why once, naming the folder, and stores nothing. Where
// the editor's own connection keeps the file, the refusal names the editor.
#include "EditorTestSupport.h"

#include "ManualAudioOutput.h"
#include "TagFiles.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <sys/stat.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// One write: how the user makes it, the names it stores (table, column,
// name), and the list that shows the first of them afterwards.
struct Write {
  enum Kind { QuickAdd, FillFromTags };
  const char* name;
  Kind kind;
  const char* button;  // the "+" button; none for the fill
  const char* typed;   // the name typed into the input box
  std::vector<std::array<const char*, 3>> stored;
  const char* list;
  const char* shown;
};

struct Case {
  Write write;
  bool folderReadOnly;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.write.name << (c.folderReadOnly ? "_folder_read_only" : "_stored"); }

class ReferenceWriteTest : public EditorTest {
 protected:
  QString path() const { return inst.dbFolder() + "/data.mdb"; }
  QString folder() const { return inst.dbFolder(); }

  // A sound file whose tags name a performer and a genre the lists lack;
  // the program folder the station's (nobody's), its reference database
  // 644 in a folder everyone may write.
  void install() {
    sound_ = copyMp3Fixture(inst.programFolder(), "hotel.mp3");
    ASSERT_TRUE(tagMp3(sound_, {"Eagles", "Hotel California", "Westcoast", 1976}));
    for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
    handToUnprivilegedUser(inst.programFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
  }

  void write(const Write& w, ScriptedMessages& msgs) {
    switch (w.kind) {
      case Write::QuickAdd:
        msgs.answerText(QString::fromUtf8(w.typed));
        click(w.button);
        return;
      case Write::FillFromTags:
        msgs.answerText(sound_);
        msgs.answer(msg::Answer::Yes);
        click("cmdFile");
        return;
    }
  }

  // What the editor told, besides what it asked (the input box, the file
  // dialog and the question before the fill).
  static QStringList told(const ScriptedMessages& msgs) {
    QStringList out;
    for (const msg::Asked& a : msgs.asked())
      if (a.kind == msg::Kind::Message && a.title != "Trackgegevens") out << a.text;
    return out;
  }

  // How often each name the write stores is in its table.
  QString storedNow(const Write& w) const {
    const Database db = Database::open(path());
    QStringList counts;
    for (const auto& [table, column, name] : w.stored)
      counts << db.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] = ?").arg(table, column),
                          {QString::fromUtf8(name)})
                    .toString();
    return counts.join(',');
  }

  // The list and a new track's editor, opened while the other program
  // read; the editor's connections to data.mdb when `editors` is given.
  QString openedWhileTheOtherProgramRead(ScriptedMessages& msgs, QStringList* editors = nullptr) {
    return openedWhileAnotherUserRead(path(), [&] {
      if (!WindowRegistry::instance().show(wnd::kList)) return QStringLiteral("the list did not open");
      const QStringList before = QSqlDatabase::connectionNames();
      if (!openNew()) return QStringLiteral("the editor did not open");
      for (const QString& name : QSqlDatabase::connectionNames())
        if (editors && !before.contains(name) && QSqlDatabase::database(name, false).databaseName() == path())
          *editors << name;
      return msgs.texts().join("\n--\n");
    });
  }

  QString sound_;
  ManualClock clock;
};

class ReferenceWrite : public ReferenceWriteTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ReferenceWrite, StoresAsTheSaveDoesOrSaysWhyOnce) {
  const Case c = GetParam();
  install();
  ScriptedMessages msgs;
  const QString opened = openedWhileTheOtherProgramRead(msgs);
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");
  const QString none = QStringList(QList<QString>(c.write.stored.size(), "0")).join(',');
  ASSERT_EQ(storedNow(c.write).toStdString(), none.toStdString());

  if (c.folderReadOnly) ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
  const QString said = asUnprivilegedUserHere([&] {
    msgs.clear();
    write(c.write, msgs);
    QApplication::processEvents();
    return QStringList{told(msgs).join("\n--\n"), control<QComboBox>(c.write.list)->currentText()}.join("\n==\n");
  });
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
  WindowRegistry::instance().closeAll();

  const QString refusal = QStringLiteral("In de map %1 kan niet geschreven worden: de database data.mdb heeft daar "
                                         "schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder());
  const QString expected = c.folderReadOnly ? refusal + "\n==\n" : "\n==\n" + QString::fromUtf8(c.write.shown);
  EXPECT_EQ(said.toStdString(), expected.toStdString());
  EXPECT_FALSE(said.contains("een ander venster")) << "the editor is the only window that holds the file";
  const QString all = QStringList(QList<QString>(c.write.stored.size(), "1")).join(',');
  EXPECT_EQ(storedNow(c.write).toStdString(), (c.folderReadOnly ? none : all).toStdString());
  EXPECT_EQ(Database::open(path()).scalar("PRAGMA integrity_check").toString().toStdString(), "ok");
}

const Write kWrites[] = {
    {"new_performer", Write::QuickAdd, "cmdUitv", "bee gees", {{"Uitvoerder", "Uitvoerder", "BEE GEES"}},
     "dbcUitvoerders", "BEE GEES"},
    {"new_language", Write::QuickAdd, "cmdTaal", "Duits", {{"Talen", "Taal", "Duits"}}, "cobTaal", "Duits"},
    {"fill_from_tags", Write::FillFromTags, nullptr, nullptr,
     {{"Uitvoerder", "Uitvoerder", "EAGLES"}, {"Genres", "Genre", "Westcoast"}}, "cobGenre", "Westcoast"},
};

std::vector<Case> everyWriteBothWays() {
  std::vector<Case> cases;
  for (const Write& w : kWrites)
    for (bool readOnly : {false, true}) cases.push_back({w, readOnly});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, ReferenceWrite, ::testing::ValuesIn(everyWriteBothWays()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.write.name) +
                                  (info.param.folderReadOnly ? "_folder_read_only" : "_stored");
                         });

// Where the editor's own connection keeps the file (a run goes on it: a
// statement of its own prepared there), the side files cannot be taken
// over: the write says so, naming the editor, never "another window"; once
// the run has ended the same write stores.
class ReferenceWriteBesideARun : public ReferenceWriteTest, public ::testing::WithParamInterface<Write> {};
void PrintTo(const Write& w, std::ostream* os) { *os << w.name; }

TEST_P(ReferenceWriteBesideARun, NamesTheEditorThatKeepsTheFile) {
  const Write w = GetParam();
  install();
  ScriptedMessages msgs;
  QStringList editors;
  const QString opened = openedWhileTheOtherProgramRead(msgs, &editors);
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");
  ASSERT_FALSE(editors.isEmpty());

  const QString said = asUnprivilegedUserHere([&] {
    std::vector<std::unique_ptr<QSqlQuery>> runs;
    for (const QString& name : editors) {
      runs.push_back(std::make_unique<QSqlQuery>(QSqlDatabase::database(name, false)));
      runs.back()->prepare("SELECT COUNT(*) FROM Uitvoerder");
    }
    msgs.clear();
    write(w, msgs);
    QStringList out{told(msgs).join("\n--\n"), storedNow(w)};
    runs.clear();
    msgs.clear();
    write(w, msgs);
    out << told(msgs).join("\n--\n") << control<QComboBox>(w.list)->currentText();
    return out.join("\n==\n");
  });
  const QString none = QStringList(QList<QString>(w.stored.size(), "0")).join(',');
  const QString refusal =
      QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                     "rw-r--r--; in gebruik door dit programma zelf (het venster \"Tracks Bewerken\" heeft de "
                     "database nog open: sluit het en probeer opnieuw)): de database data.mdb heeft er "
                     "schrijfrechten op nodig.")
          .arg(path(), userNameOf(kStationUser));
  EXPECT_EQ(said.toStdString(),
            QStringList({refusal, none, "", QString::fromUtf8(w.shown)}).join("\n==\n").toStdString());
  WindowRegistry::instance().closeAll();
  EXPECT_EQ(storedNow(w).toStdString(), QStringList(QList<QString>(w.stored.size(), "1")).join(',').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Writes, ReferenceWriteBesideARun, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<Write>& info) { return std::string(info.param.name); });

}  // namespace
