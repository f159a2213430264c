#pragma once
// A temporary installation with reference lists, the editor and the track
// list defined in the window registry, and helpers that drive the editor as a
// user does: typing into boxes, picking list entries, clicking buttons.
#include "editor/TrackEditorWindow.h"
#include "core/Row.h"
#include "TestSupport.h"
#include "widgets/LookupCombo.h"

#include <QKeyCombination>
#include <functional>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

class QComboBox;

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rewrites the settings ([Export] body) and reads them again.
  void useExportSettings(const QString& exportSection);

  // Opens the editor as the list's new-track button does, or as a pick of a track.
  TrackEditorWindow* openNew();
  TrackEditorWindow* openOn(qint64 id);
  // What the list asks of the editor: this track (none: a new one), browsing its query.
  static EditorRequest listRequest(std::optional<qint64> id);
  TrackEditorWindow* editor() const;

  template <class T>
  T* control(const char* name) const {
    T* w = editor()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Typing replaces the box's text (select all, then the keys).
  void type(const char* name, const QString& text);
  void clear(const char* name);
  // A pick of an entry in a list, as a user makes it: a click on the list's
  // arrow drops it down (its items are read then), the keys go to the entry
  // and Return chooses it.
  void pick(const char* name, int index);
  void pickText(const char* name, const QString& text);
  bool dropDown(QComboBox* combo);
  void chooseInDropDown(int index);
  // The editor as the active window, so that clicks and keys give focus as they do for a user.
  void activate();
  // Keys and typed text go where the user's would: to the open drop-down, else to the focus.
  void keys(const QList<QKeyCombination>& sequence);
  void typeKeys(const QString& text);
  void click(const char* name);
  void save() { click("cmdSave"); }

  // Fills the fields that the checks require, with a WAV file of `ms` milliseconds.
  QString fillMinimal(const QString& performer = "abba", const QString& title = "waterloo",
                      const QString& year = "1974", long ms = 65500);
  QString wav(const QString& name, long ms);

  qint64 insertTrack(const Row& values);
  Row track(qint64 id) const;
  QVector<Row> tracks() const;
  QVector<Row> journal() const;
  QStringList exportLines() const;
  int tagRows() const;

  TempInstall inst;
  Database tracksDb, refDb, tagDb, syncDb;
};

// A full stored track with every column the editor shows filled.
Row sampleTrack();

// A journal row is the stored track whole: every track column of the row
// (all but Action) holds what the track, read back on its own, stores.
void expectJournalRowIsTrack(const Row& journalRow, const Row& track);
