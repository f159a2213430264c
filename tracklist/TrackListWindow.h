#pragma once
// frmLijst "Tracklijst": the program's current selection of tracks. Its record
// source (a Query with filter and sort) is what the editor browses, the search
// replaces, and the batch, printing and tag export walk.
#include "data/Outbox.h"
#include "core/Database.h"
#include "core/OwnConnections.h"
#include "core/Query.h"
#include "tracklist/DatabaseCheck.h"
#include "widgets/EditorAccess.h"
#include "widgets/TrackListAccess.h"
#include "widgets/TrackTaking.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class LedText;
class SpinButton;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;
class TrackGridView;
class TrackListModel;
class DatabaseCheckRun;

class TrackListWindow : public QWidget, public TrackListSource, public TrackListAccess {
  Q_OBJECT
 public:
  explicit TrackListWindow(QWidget* parent = nullptr);
  // Says going() first.
  ~TrackListWindow() override;

  // The list's query with its filter and sort (its record source).
  Query currentQuery() const override;
  // The ids of the rows in their places while the list keeps an order of its
  // own until its next query (marks written while it reads them); empty while
  // the rows follow the query's order.
  QVector<qint64> shownOrder() const override;
  QVector<qint64> heldIds() const override;
  // Runs the list's query again, e.g. after the editor stored a track.
  void refresh() override;
  // Puts the grid's cursor on the first row on screen whose id is trackId;
  // nothing when none matches.
  void positioneer(qint32 trackId) override;
  const Database& tracks() const override { return tracks_; }
  const Database& writableTracks() override;
  int rowCount() const override;

  // Replaces the record source and runs it; the list query (the base of the
  // header sort) stays as it was.
  void setRecordSource(const Query& q) override;
  // A search's result: the list query and the record source both become q.
  void setListQuery(const Query& q);
  // The query of the type filter, the quick search or the last search,
  // without the header's sort: what a header click sorts.
  const Query& listQuery() const { return listQuery_; }
  // The sync journal opened at load; none when synchronisation is off or its
  // folder or file is missing. One whose folder cannot be written waits: the
  // list opens all the same and its rows are held back until it can.
  const syncjournal::Journal& journal() const { return journal_; }
  bool journalOpen() const { return journal_.kept(); }
  // The journal rows of the list's own changes (the delete) go through it.
  outbox::Outbox& outbox() const { return *outbox_; }
  // The type filter value, 0..3.
  int typeValue() const;
  // The id of the grid's current row; 0 when there is none.
  qint32 currentTrackId() const;
  // A column of the grid's current row by number (17: the sound file's path,
  // for a drop on the audio-CD window); empty when there is no current row.
  QVariant currentValue(int column) const;
  TrackGridView* grid() const override { return dbgLijst_; }
  // What a window that takes the list's tracks sees of it.
  const QObject* trackGrid() const override;
  QString currentPath() const override;
  TrackListModel* model() const { return model_; }

  // User actions, as the controls run them.
  void buttonClick(int index);  // toolbar button 1..11
  QAction* button(int index) const;
  void pick();                  // a row pick: the editor on the current row
  // What the editor is asked to show: this track (none: a new one), browsing
  // the list's query in its order.
  EditorRequest editorRequest(std::optional<qint32> trackId) const;
  void markAll(bool mark);      // "Selecteer Alles" / "De-Selecteer Alles"
  // "Toevoegen aan Audio CD" (Ctrl+D): the marked tracks of the list, or else
  // its current track, to the audio CD's compilation, opening its window
  // when it is not open.
  void addToAudioCd();
  void headerClick(int column);
  QMenu* selectMenu() const { return mnuSelect_; }

  // The list's operations on its tracks.
  void verwijder();      // deletes the current track (toolbar button 2)
  void exporteerTags();  // writes the tag export of the shown tracks (button 10)
  // Starts the database check with these options and returns; checkFinished()
  // follows when it has ended, however it ends: failed when an error ended it
  // (also a refusal before it walked).
  void databaseCheck(const dbcheck::Options& options);
  bool checkRunning() const;
  // Ends a running check after the track at hand.
  void stopCheck();

 signals:
  void checkStarted();
  void checkFinished(bool failed);
  // The list is being deleted, and all of it is still there: a window that
  // works with it lets go of it here. (QObject::destroyed comes when only a
  // QWidget is left of it.)
  void going();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list's connection to the tracks, the counts and row reader kept
  // with it, and the outbox of its own changes on it.
  void useTracks(const Database& tracks);
  // A list that could only read the tracks opens them again before it writes
  // once the station may write them (its rights came back, or the program
  // that used the side files it may not write has ended): no restart.
  void takeWritableTracks();
  // The reader of the list's ids again where it went with a take-over.
  void keepSnapshot();
  void buildToolbar();
  void buildGrid();
  void layoutControls();
  void typeChanged();
  void quickSearch();
  void optionClicked();
  // The type, search text and option the rows shown were read by: a change
  // the database refuses leaves the rows as they were, and the boxes are
  // put back to what those rows show.
  struct Boxes {
    int type = 0;
    QString search;
    bool performer = true;
  };
  void putTheBoxesBack();
  void runRecordSource(const Query& q);
  void checkEnded(dbcheck::Outcome outcome, const QString& error, const dbcheck::Options& options);
  void setCheckControls(bool running);
  // The grid's menu, at the mouse or, from the keyboard, at the current row.
  void popupSelectMenu(const QPoint& globalPos, bool fromKeyboard);
  QPoint keyboardMenuPosition() const;

  Database tracks_;
  Database reference_;
  syncjournal::Journal journal_;
  std::unique_ptr<outbox::Outbox> outbox_;
  std::unique_ptr<ownconnections::Holder> holder_;  // goes before the connections it names
  TrackListModel* model_ = nullptr;
  QToolBar* tlbLijst_ = nullptr;
  QList<QAction*> buttons_;
  LedText* ledType_ = nullptr;
  SpinButton* spiType_ = nullptr;
  QLineEdit* txtFast_ = nullptr;
  QRadioButton* optArtiest_ = nullptr;
  QRadioButton* optTitel_ = nullptr;
  TrackGridView* dbgLijst_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QMenu* mnuSelect_ = nullptr;
  QWidget* fraSnelzoeker_ = nullptr;
  DatabaseCheckRun* check_ = nullptr;
  Query listQuery_;
  Boxes shownBy_;  // what the rows shown were read by
};
