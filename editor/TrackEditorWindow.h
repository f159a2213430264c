#pragma once
// frmBewerk "Tracks Bewerken": the track editor, a top-level window beside the
// main window. It loads on the request of the track list, which hands over
// the track (or a new one) and the query and sort to browse: it finds the
// track by id, shows it, walks the list with its navigation bar and saves the
// track it shows. Whether it holds a new track or a stored one is its own
// state, taken when it loads, when it shows a track and after each save, so
// that a request of the list while it is open never changes what a save
// writes to.
#include "data/Outbox.h"
#include "data/RowCursor.h"
#include "data/Schema.h"
#include "editor/BpmCounter.h"
#include "editor/EditorLayout.h"
#include "editor/EditorValues.h"
#include "editor/QuickAdd.h"
#include "editor/TrackSave.h"
#include "core/Database.h"
#include "core/OwnConnections.h"
#include "core/RowTableModel.h"
#include "widgets/EditorAccess.h"

#include <QWidget>
#include <memory>
#include <optional>

class BpmPanel;
class PreviewPanel;
namespace filechoice {
class SoundFileChoice;
}

class TrackEditorWindow : public QWidget, public EditorAccess {
  Q_OBJECT
 public:
  // Loads on what the request asks; without one, a new track that browses
  // every track by performer.
  explicit TrackEditorWindow(const EditorRequest& request = {}, QWidget* parent = nullptr);
  ~TrackEditorWindow() override;

  // Saves the shown track (the save button).
  void opslaan();
  // Shows the current row of the editor's walk through the list (ToonTrack).
  void toonTrack();

  enum class Move { First, Previous, Next, Last };
  // A move of the navigation bar, then the show of the row moved to.
  void navigate(Move move);
  // Leaving: the track list maximised and positioned on the shown track, then closing.
  void verlaten();

  // What the controls hold, and putting values into them.
  EditorValues values() const;
  void setValues(const EditorValues& v);

  // A sound file chosen for the track, with its length when it could be read.
  void setSoundFile(const QString& path, std::optional<qint64> lengthMs);
  // The preview player of the window and the BPM tap counter (tests give it a clock).
  PreviewPanel& preview() { return *preview_; }
  BpmCounter& bpmCounter();

  // A reference list was changed elsewhere: read it again in name order.
  void reloadList(const QString& table) override;

  bool isNewTrack() const { return newMode_; }
  std::optional<qint64> shownTrackId() const { return shownId_; }
  bool syncAvailable() const { return syncAvailable_; }
  QString loadedPath() const { return loadedPath_; }
  const RowCursor& cursor() const { return cursor_; }
  const EditorControls& controls() const { return ui_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load(const EditorRequest& request);
  void fillFixedLists();
  void connectControls();
  void connectLists();
  void commitPerformer();
  void quickAdd(const quickadd::Kind& kind);
  void printCard();
  void updatePrintButton();
  void startBlank();
  void applyCaption();
  void showBlankAfterFailure();
  void setLengthDisplay(qint64 ms);
  const Database& tagBase();
  // The connection to the tracks and the outbox of the saves on it.
  void useTracks(const Database& tracks);
  // An editor opened while the station could only read the tracks or the
  // tag base writes them from the moment it may (their rights came back, or
  // the program that used side files it may not write has ended), without a
  // restart.
  void takeWritableConnections();
  void focusControl(const QString& name, bool showTab);

  EditorControls ui_;
  RowTableModel* masterModel_ = nullptr;
  Database tracks_;
  Database reference_;
  Database tagBase_;
  syncjournal::Journal journal_;
  std::unique_ptr<outbox::Outbox> outbox_;  // the journal rows and export lines of the saves
  RowCursor cursor_;
  std::unique_ptr<ownconnections::Holder> holder_;

  bool syncAvailable_ = false;
  bool newMode_ = true;
  std::optional<qint64> shownId_;   // the stored track the window shows
  QString findCriteria_;
  QString loadedPath_;              // the path as the track was last shown
  QString measuredPath_;            // the path whose length the length boxes hold
  PreviewPanel* preview_ = nullptr;  // the player, its display and the cue points
  BpmPanel* bpm_ = nullptr;
  std::unique_ptr<filechoice::SoundFileChoice> fileChoice_;
  std::optional<qint64> fadeId_;    // the fade-out type shown or chosen
  EditorValues::Kept kept_;         // stored values the controls cannot show, until the user changes them
  tracksave::AsShown shown_;        // the track as shown or last saved: a save writes what the user changed since
};
