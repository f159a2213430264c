// Every writer of the station, as its first write after another user's
// program ended. The station (nobody) opened its windows while a plain SQLite
// client of another user (4242) held the track database, so the side files
// are that user's and every connection of the station could only read. Once
// that program has ended, each writer takes the side files over as the
// editor's save does and stores its work without a restart. With the
// database folder read-only instead, the writer says why once, naming the
// folder, and stores nothing.
#include "EditorTestSupport.h"

#include "app/AppWindows.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <sys/stat.h>

namespace {

// One writer: the window it writes from (opened while the other program
// still holds the database), the user's write in it, the messages that a
// stored write shows, and what it changes in the track database (a query
// whose answer is one text), before and after.
struct Writer {
  enum Kind { EditorSave, ListMark, Batch, DatabaseCheck, TagExport, Renumber, ConflictPair };
  const char* name;
  Kind kind;
  QStringList asks;  // the questions before the write, answered Yes
  bool asksBeforeItCanTell;  // also where it cannot write (else it says why before it asks)
  QStringList saysWhenStored;
  const char* refusedAs;  // the window's words around the refusal; none: the refusal alone
  const char* stored;
  const char* before;
  const char* after;
};

struct Case {
  Writer writer;
  bool folderReadOnly;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.writer.name << (c.folderReadOnly ? "_refused" : "_stored"); }

template <class T>
T* in(const QString& window, const char* name) {
  QWidget* w = WindowRegistry::instance().window(window);
  return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void clickOn(QWidget* w) {
  if (!w) return;
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

void typeInto(QWidget* w, const QString& text) {
  QLineEdit* edit = qobject_cast<QLineEdit*>(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

class FirstWrite : public EditorTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    defineAllWindows();
  }

  QString path() const { return inst.dbFolder() + "/quarnel.mdb"; }
  QString folder() const { return inst.dbFolder(); }

  // Two hits (the first one marked) and a track of another type, a conflict
  // pair; the program folder the station's, its database 644 in a folder
  // everyone may write.
  void install() {
    Row abba = sampleTrack();
    abba.set("path", wav("waterloo.wav", 165000));
    abba_ = insertTrack(abba);
    Row blondie = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "BLONDIE"}, {"Titel", "Atomic"},
                                        {"tracknr", 58}, {"Marker", 0}, {"TrackID", "TB1"}, {"Jaartal", 1980}})
      blondie.set(column, value);
    insertTrack(blondie);
    Row cher = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "CHER"}, {"Titel", "Believe"},
                                        {"tracknr", 59}, {"Type", "NORM"}, {"TrackID", "TC1"}, {"Jaartal", 1998},
                                        {"Marker", 0}})
      cher.set(column, value);
    insertTrack(cher);
    tracksDb.insert("Conflict", {{"Naam1", "ABBA"}, {"Naam2", "CHER"}});
    for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
    handToUnprivilegedUser(inst.programFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
  }

  bool open(Writer::Kind kind) {
    WindowRegistry& windows = WindowRegistry::instance();
    switch (kind) {
      case Writer::EditorSave: return openOn(abba_) != nullptr;
      case Writer::ListMark: return true;
      case Writer::Batch: return windows.show(wnd::kBatch) != nullptr;
      case Writer::DatabaseCheck:
      case Writer::TagExport: return true;
      case Writer::Renumber:
        if (!windows.show(wnd::kSetup)) return false;
        in<QTabWidget>(wnd::kSetup, "tabSetup")->setCurrentIndex(3);
        return true;
      case Writer::ConflictPair: return windows.show(wnd::kConflict) != nullptr;
    }
    return false;
  }

  void write(Writer::Kind kind, ScriptedMessages& msgs) {
    switch (kind) {
      case Writer::EditorSave:
        type("txtJaar", "2001");
        save();
        return;
      case Writer::ListMark: {
        TrackGridView* grid = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->grid();
        grid->setCurrentIndex(grid->model()->index(1, TrackListModel::ColMarker));
        QTest::keyClick(grid, Qt::Key_Space);
        return;
      }
      case Writer::Batch:
        clickOn(in<QWidget>(wnd::kBatch, "chkJaar"));
        typeInto(in<QWidget>(wnd::kBatch, "txtJaar"), "1999");
        clickOn(in<QWidget>(wnd::kBatch, "OptAll"));
        msgs.answer(msg::Answer::Yes);
        QTest::mouseClick(in<QPushButton>(wnd::kBatch, "cdmStart"), Qt::LeftButton);
        return;
      case Writer::DatabaseCheck: {
        auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
        listButton(8);
        clickOn(in<QWidget>(wnd::kDatabaseCheck, "chkDatabase"));
        QTest::mouseClick(in<QPushButton>(wnd::kDatabaseCheck, "cmdStart"), Qt::LeftButton);
        QElapsedTimer waited;
        waited.start();
        while (list->checkRunning() && waited.elapsed() < 20000) QTest::qWait(10);
        return;
      }
      case Writer::TagExport:
        msgs.answer(msg::Answer::Yes);
        listButton(10);
        return;
      case Writer::Renumber:
        msgs.answer(msg::Answer::Yes);
        QTest::mouseClick(in<QPushButton>(wnd::kSetup, "cmdIndex"), Qt::LeftButton);
        return;
      case Writer::ConflictPair: {
        auto* second = in<QComboBox>(wnd::kConflict, "SSDBCombo2");
        typeInto(second, "QUEEN");
        QTest::keyClick(second->lineEdit(), Qt::Key_Escape);  // the completion list closes
        WindowRegistry::instance().window(wnd::kConflict)->close();
        return;
      }
    }
  }

  static void listButton(int index) {
    auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
    QAction* a = list->findChild<QAction*>(QStringLiteral("tlbLijstButton%1").arg(index));
    QTest::mouseClick(list->findChild<QToolBar*>("tlbLijst")->widgetForAction(a), Qt::LeftButton);
  }

  QString storedBy(const Writer& w) const {
    if (w.kind != Writer::TagExport) return storedNow(w.stored);
    QFile log(inst.exportFolder() + "/quarnelexport.log");
    if (!log.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
    QStringList codes;
    for (const QByteArray& line : log.readAll().split('\n'))
      if (!line.trimmed().isEmpty()) codes << QString::fromUtf8(line.left(line.indexOf(';')));
    return codes.join(',');
  }

  QString storedNow(const char* sql) const {
    return Database::open(path()).scalar(QString::fromLatin1(sql)).toString();
  }

  qint64 abba_ = 0;
};

// The list on its hits, as the station left it.
bool openTheListOnItsHits() {
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(wnd::kList));
  if (!list) return false;
  for (int i = 0; i < 2; ++i) QTest::keyClick(list->findChild<SpinButton*>("spiType"), Qt::Key_Up);
  return list->model()->rowCount() == 2;
}

TEST_P(FirstWrite, StoresAsTheSaveDoesOrSaysWhyOnce) {
  const Case c = GetParam();
  install();
  ScriptedMessages msgs;
  const QString opened = openedWhileAnotherUserRead(path(), [&] {
    if (!openTheListOnItsHits()) return QStringLiteral("the list did not open on its hits");
    if (!open(c.writer.kind)) return QStringLiteral("the writer's window did not open");
    // What the windows say as they open is not the write's (the settings
    // window finds no sound card where nobody reaches no sound server).
    return QString();
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");
  ASSERT_EQ(storedBy(c.writer).toStdString(), c.writer.before);

  if (c.folderReadOnly) ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
  const QString said = asUnprivilegedUserHere([&] {
    msgs.clear();
    write(c.writer.kind, msgs);
    QApplication::processEvents();
    return msgs.texts().join("\n--\n");
  });
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
  WindowRegistry::instance().closeAll();

  const QString refusal = QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft "
                                         "daar schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder());
  const QString refused = c.writer.refusedAs ? QString::fromUtf8(c.writer.refusedAs).arg(refusal) : refusal;
  const QStringList expected =
      c.folderReadOnly ? (c.writer.asksBeforeItCanTell ? c.writer.asks : QStringList()) + QStringList{refused}
                       : c.writer.asks + c.writer.saysWhenStored;
  EXPECT_EQ(said.toStdString(), expected.join("\n--\n").toStdString());
  EXPECT_EQ(storedBy(c.writer).toStdString(), c.folderReadOnly ? c.writer.before : c.writer.after);
  EXPECT_EQ(storedNow("PRAGMA integrity_check").toStdString(), "ok");
}

const Writer kWriters[] = {
    {"editor_save", Writer::EditorSave, {}, false, {}, nullptr, "SELECT Jaartal FROM Audio WHERE Artiest = 'ABBA'",
     "1974", "2001"},
    {"list_mark", Writer::ListMark, {}, false, {}, nullptr, "SELECT Marker FROM Audio WHERE Artiest = 'BLONDIE'", "0",
     "-1"},
    {"batch_over_the_shown_tracks", Writer::Batch,
     {"Opgelet ! Deze actie zal alle tracks die in de lijst staan aanpassen, bent U zeker ?"}, true,
     {"Batchverwerking afgerond"}, nullptr,
     "SELECT group_concat(Jaartal, ',') FROM (SELECT Jaartal FROM Audio ORDER BY id)", "1974,1980,1998",
     "1999,1999,1998"},
    {"database_check", Writer::DatabaseCheck, {}, false, {"Database is gecontroleerd"}, nullptr,
     "SELECT group_concat(Marker, ',') FROM (SELECT Marker FROM Audio ORDER BY id)", "-1,0,0", "0,0,0"},
    {"tag_export", Writer::TagExport, {"De Tag's van de getoonde tracks exporteren ?"}, false,
     {"Tag-export is voltooid"}, nullptr,
     nullptr, "<none>", "TA7,TB1"},
    {"renumber_tracks", Writer::Renumber, {"Bent U echt zeker ? Hernummeren kan NIET ongedaan gemaakt worden !"},
     true, {"Database is hernummerd"}, nullptr,
     "SELECT group_concat(tracknr, ',') FROM (SELECT tracknr FROM Audio ORDER BY id)", "57,58,59", "1,2,3"},
    // The pair is written as its window closes, which says so around the refusal.
    {"conflict_pair", Writer::ConflictPair, {}, false, {}, "De wijziging is niet bewaard: %1",
     "SELECT Naam1 || '/' || Naam2 FROM Conflict", "ABBA/CHER",
     "ABBA/QUEEN"},
};

std::vector<Case> everyWriterBothWays() {
  std::vector<Case> cases;
  for (const Writer& w : kWriters)
    for (bool readOnly : {false, true}) cases.push_back({w, readOnly});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, FirstWrite, ::testing::ValuesIn(everyWriterBothWays()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.writer.name) +
                                  (info.param.folderReadOnly ? "_folder_read_only" : "_stored");
                         });

}  // namespace
