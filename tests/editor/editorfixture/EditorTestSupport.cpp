/*
 * Builds a temporary installation for the editor tests and drives the editor through the same
 * paths a user takes. SetUp writes and loads the settings, opens four databases, fills the
 * reference lists and registers the track-list and editor windows. The editor is reached only
 * through the window registry, so openNew or openOn must run before any helper that looks up
 * controls. Input goes through QTest mouse and key events aimed at the window that would get them.
 * Results are read back from the track table, the journal database, the export log and the tag
 * table.
 */
#include "EditorTestSupport.h"

#include "WavFile.h"
#include "editor/EditorWindows.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

void EditorTest::SetUp() {
  // The settings body is written before loadSettings, so the loaded values come from this text;
  // useExportSettings repeats the same write-then-load pair.
  inst.writeDefaultIni("AutoExport=1\r\nLongExport=0\r\nSynchro=1\r\nShowList=0\r\n");
  inst.loadSettings();
  tracksDb = inst.open("quarnel.mdb");
  refDb = inst.open("data.mdb");
  tagDb = inst.open("tagbase.mdb");
  syncDb = inst.open("quarsync.mdb");
  // fillMinimal's pickText calls depend on these rows: "Engels", "Pop" and "Midden" must be
  // present, or findText returns -1 and the pick fails.
  for (const char* t : {"Nederlands", "Engels", "Frans"}) refDb.insert("Talen", {{"Taal", t}});
  for (const char* g : {"Pop", "Rock", "Chanson"}) refDb.insert("Genres", {{"Genre", g}});
  for (const char* t : {"Traag", "Midden", "Snel"}) refDb.insert("Tempos", {{"Tempo", t}});
  for (const char* s : {"Man", "Vrouw", "Duet"}) refDb.insert("Stemmen", {{"Stem", s}});
  refDb.insert("Fades", {{"Desc", "Kort"}, {"FadeTime", 2}, {"fadeLog", 0}});
  refDb.insert("Fades", {{"Desc", "Lang"}, {"FadeTime", 8}, {"fadeLog", -1}});
  for (const char* p : {"ABBA", "CHER", "QUEEN"}) refDb.insert("Uitvoerder", {{"Uitvoerder", p}});
  // The windows are defined after the reference data is in place.
  defineTrackListWindows();
  defineEditorWindows();
}

// Closing every registered window keeps the next test's editor() from finding a window left over
// from this one.
void EditorTest::TearDown() { WindowRegistry::instance().closeAll(); }

void EditorTest::useExportSettings(const QString& exportSection) {
  inst.writeDefaultIni(exportSection);
  inst.loadSettings();
}

// EXPECT_NE records a failure without leaving the function, so a missing list still returns a
// default-constructed request; the id is narrowed to qint32 for editorRequest.
EditorRequest EditorTest::listRequest(std::optional<qint64> id) {
  auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
  EXPECT_NE(list, nullptr);
  if (!list) return {};
  return list->editorRequest(id ? std::optional<qint32>(static_cast<qint32>(*id)) : std::nullopt);
}

TrackEditorWindow* EditorTest::openNew() {
  showEditor(listRequest(std::nullopt));
  auto* w = editor();
  EXPECT_NE(w, nullptr);
  return w;
}

TrackEditorWindow* EditorTest::openOn(qint64 id) {
  showEditor(listRequest(id));
  auto* w = editor();
  EXPECT_NE(w, nullptr);
  return w;
}

// This can be null; type and click dereference it without a check, so an editor must be open
// first.
TrackEditorWindow* EditorTest::editor() const {
  return qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor));
}

// An editable combo is typed into through its line edit; a non-editable combo has none, so the
// second assert fails. Select-all followed by the keys replaces the text, and an empty text sends
// Delete to remove the selection.
void EditorTest::type(const char* name, const QString& text) {
  QWidget* w = editor()->findChild<QWidget*>(QString::fromLatin1(name));
  ASSERT_NE(w, nullptr) << name;
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
  ASSERT_NE(w, nullptr) << name << " takes no typing";
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->selectAll();
  if (text.isEmpty()) QTest::keyClick(w, Qt::Key_Delete);
  else QTest::keyClicks(w, text);
}

void EditorTest::clear(const char* name) { type(name, QString()); }

// The ASSERTs return early from this void helper; after the choice, the drop-down must have
// closed.
void EditorTest::pick(const char* name, int index) {
  auto* combo = control<QComboBox>(name);
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(dropDown(combo)) << name << " does not drop down";
  ASSERT_LT(index, combo->count()) << name;
  chooseInDropDown(index);
  EXPECT_FALSE(combo->view()->isVisible()) << name;
}

void EditorTest::pickText(const char* name, const QString& text) {
  auto* combo = control<QComboBox>(name);
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(dropDown(combo)) << name << " does not drop down";
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << name << " has no " << text.toStdString();
  chooseInDropDown(i);
}

// The window is activated first so the click gives focus as it would for a user. The arrow's
// rectangle comes from the style, and its centre is clicked; if that rectangle is invalid, the
// combo's own centre is clicked instead.
bool EditorTest::dropDown(QComboBox* combo) {
  activate();
  if (!combo->view()->isVisible()) {
    // A click on the list's arrow, where a user opens it.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
    QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : combo->rect().center());
  }
  return combo->view()->isVisible();
}

// Home comes first, so the count starts at the first entry whatever is current. For example, index
// 2 sends Home, Down, Down, Return.
void EditorTest::chooseInDropDown(int index) {
  // From the top of the open drop-down down to the entry, then Return.
  QList<QKeyCombination> sequence{Qt::Key_Home};
  for (int i = 0; i < index; ++i) sequence << Qt::Key_Down;
  sequence << Qt::Key_Return;
  keys(sequence);
}

// The focus widget is read before activation, because activating the window may move focus
// elsewhere.
void EditorTest::activate() {
  QWidget* w = editor();
  if (!w) return;
  QWidget* focus = w->focusWidget();
  if (QApplication::activeWindow() != w) {
    w->activateWindow();
    QTest::qWaitForWindowActive(w);
    // Back in the widget that had the focus, as from a closed drop-down.
    if (focus && QApplication::focusWidget() != focus) focus->setFocus(Qt::PopupFocusReason);
  }
}

namespace {
// Where the keyboard's keys go: the open drop-down, else the active window.
QWindow* keyboardWindow(QWidget* fallback) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
  if (QWidget* active = QApplication::activeWindow()) return active->windowHandle();
  return fallback ? fallback->window()->windowHandle() : nullptr;
}
}  // namespace

// The check runs before and after each key, so a key that closes a drop-down and leaves no visible
// active window is followed by a reactivation. A failed ASSERT stops the remaining keys.
void EditorTest::keys(const QList<QKeyCombination>& sequence) {
  for (const QKeyCombination& k : sequence) {
    if (!QApplication::activePopupWidget() && !(QApplication::activeWindow() && QApplication::activeWindow()->isVisible()))
      activate();
    QWindow* w = keyboardWindow(editor());
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k.key(), k.keyboardModifiers());
    // A closed drop-down hands the keyboard back to its window, as a window manager does.
    if (!QApplication::activePopupWidget() && !(QApplication::activeWindow() && QApplication::activeWindow()->isVisible()))
      activate();
  }
}

// Each character goes out with Key_unknown and the character as its text, so it arrives as typed
// text only; unlike keys, nothing is reactivated here.
void EditorTest::typeKeys(const QString& text) {
  for (const QChar ch : text) {
    QWindow* w = keyboardWindow(editor());
    ASSERT_NE(w, nullptr);
    QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

void EditorTest::click(const char* name) {
  QWidget* w = editor()->findChild<QWidget*>(QString::fromLatin1(name));
  ASSERT_NE(w, nullptr) << name;
  QTest::mouseClick(w, Qt::LeftButton);
}

// The path is returned even when writing fails; only the EXPECT records the failure.
QString EditorTest::wav(const QString& name, long ms) {
  const QString path = inst.path(name);
  EXPECT_TRUE(writeWavMs(path, ms));
  return path;
}

// With the defaults, the file is "waterloo.wav" of 65500 ms; an empty title gives "track.wav". The
// path typed into txtPath is the one just written.
QString EditorTest::fillMinimal(const QString& performer, const QString& title, const QString& year, long ms) {
  pick("cobType", 0);
  type("dbcUitvoerders", performer);
  type("txtTitel", title);
  type("txtJaar", year);
  pickText("cobTaal", "Engels");
  pickText("cobGenre", "Pop");
  pickText("cobTempo", "Midden");
  const QString path = wav(QStringLiteral("%1.wav").arg(title.isEmpty() ? "track" : title), ms);
  type("txtPath", path);
  return path;
}

qint64 EditorTest::insertTrack(const Row& values) { return tracksDb.insert("Audio", values); }

// A missing id records a failure and returns an empty Row, so callers still get a value.
Row EditorTest::track(qint64 id) const {
  auto r = tracksDb.first(Query{"Audio", "id = ?", {id}, {}});
  EXPECT_TRUE(r.has_value()) << "no track " << id;
  return r.value_or(Row{});
}

QVector<Row> EditorTest::tracks() const { return tracksDb.select(Query{"Audio", {}, {}, "id"}); }

// Ordering by rowid gives the journal rows in insertion order.
QVector<Row> EditorTest::journal() const { return syncDb.rows("SELECT * FROM Audio ORDER BY rowid"); }

// A missing log gives an empty list. The text is split on CRLF, and the trailing empty piece is
// dropped, so "a\r\nb\r\n" gives ["a", "b"].
QStringList EditorTest::exportLines() const {
  QFile f(inst.exportFolder() + "/quarnelexport.log");
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString all = QString::fromUtf8(f.readAll());
  QStringList lines = all.split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

int EditorTest::tagRows() const { return tagDb.scalar("SELECT COUNT(*) FROM Tracks").toInt(); }

Row sampleTrack() {
  Row r{{"tracknr", 57},
        {"cdrom", 3},
        {"Artiest", "ABBA"},
        {"Titel", "Waterloo"},
        {"Componist", "Andersson"},
        {"path", "/nergens/waterloo.mp2"},
        {"Jaartal", 1974},
        {"Jaarcat", 70},
        {"Taal", "Engels"},
        {"Tempo", "Snel"},
        {"Genre", "Pop"},
        {"LengteMin", 2},
        {"LengteSec", 45},
        {"Intro", 1500},
        {"Outtro", 5000},
        {"Cue", 1600},
        {"OuttroMix", 4000},
        {"Type", "HITS"},
        {"Nonstop", -1},
        {"Live", 0},
        {"Aantal_keer_gedraaid", 12},
        {"Laatst_gedraaid", "2024-03-01T20:15:00"},
        {"Laatst_gepland", "2024-03-02T08:00:00"},
        {"Uren", 48},
        {"Marker", -1},
        {"import", "2023-01-05T00:00:00"},
        {"Original", "orig"},
        {"Comment", "-"},
        {"TrackID", "TA7"},
        {"Stem", 2},
        {"StartPos", 100},
        {"StartRef", 30000},
        {"StopRef", 45000},
        {"Field1", "0"},
        {"Fade", 2},
        {"BPM", 120.5},
        {"Opener", -1},
        {"AfterPromo", 0},
        {"Score", 7},
        {"Mood", 4},
        {"MPM", 3},
        {"hoedanigheidSABUMA", 1},
        {"LabelSABUMA", "Polar"},
        {"CatNummerSABUMA", "POLS 242"},
        {"TrackNrSABUMA", "A1"},
        {"ISRC-SABUMA", "SEAYD7401010"},
        {"Artiest2", "Abba Fans"},
        {"RDS-Text", "ABBA - WATERLOO"},
        {"WEBmaxReq", "3"},
        {"WEBrequestable", -1},
        {"sounddisk", ""},
        {"soundpath", "x"},
        {"H5", -1}};
  // Odd months get -1 and even months get 0, for example M1 = -1 and M2 = 0.
  for (int m = 1; m <= 12; ++m) r.set(QStringLiteral("M%1").arg(m), m % 2 ? -1 : 0);
  for (const char* d : {"MA", "WO", "VR", "ZO"}) r.set(d, -1);
  for (const char* d : {"VM", "AV"}) r.set(d, -1);
  return r;
}

// Columns are matched by name, and Action is skipped case-insensitively. Both null-ness and string
// form are compared, so a null and an empty string differ even though their toString values match.
// A column absent from the track stops the check at once.
void expectJournalRowIsTrack(const Row& journalRow, const Row& track) {
  for (int i = 0; i < journalRow.size(); ++i) {
    const QString& c = journalRow.columns()[i];
    if (c.compare(QLatin1String("Action"), Qt::CaseInsensitive) == 0) continue;
    ASSERT_TRUE(track.contains(c)) << c.toStdString();
    const QVariant j = journalRow.at(i), t = track.value(c);
    EXPECT_EQ(j.isNull(), t.isNull()) << c.toStdString();
    EXPECT_EQ(j.toString().toStdString(), t.toString().toStdString()) << c.toStdString();
  }
}
