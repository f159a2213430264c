#pragma once
// The audio-file import run: every listed sound file becomes a new track.
// Per file: its values (file name, tag, defaults), the duplicate question, in
// copy mode the copy, then its reference entries with the track row, its TAG
// code and number, its export line and its journal row; then the progress
// moves on. A file whose copy fails or whose track row cannot be stored is not
// imported at all, and adds no reference entries (a file the user declines
// at the duplicate question adds them all the same). At the normal end the run
// reports the files it could not import and, in copy mode, offers to delete
// the sources it copied; at any end it tells what its journal rows and export
// lines still hold back.
//
// In copy mode the next files are copied on worker threads while a file is
// stored (core/CopiesAhead.h); a file's copy is put in place from its
// turn on, in the files' order and before its batch is stored (a file whose
// copy cannot be placed then is taken back out of the batch, not imported;
// its reference entries stay, as the files after it may name them).
//
// The files are stored in batches of about a quarter second (core/
// WriteBatch.h); a file's journal row and export line (recorded with it,
// data/Outbox.h), its count on the window and its offer for deletion follow
// its batch's commit. Within a batch the window only
// repaints; it takes input between batches, and the open batch is stored
// before the duplicate question is asked, and before the run waits for its
// source longer than an instant (a file's tag not read ahead yet, its copy
// not made yet): no other station's save waits for a slow medium.
#include "fileimport/RunSettings.h"
#include "data/SyncJournal.h"
#include "core/Database.h"

#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class WriteBatch;

namespace outbox {
class Outbox;
}

namespace sound {
class AudioInfo;
}
namespace filecopy {
class CopiesAhead;
struct Prepared;
}
namespace tagcode {
class TagCodeGiver;
}

namespace audioimport {

// What the run shows in its window; every hook may be empty.
struct RunDisplay {
  // The file at hand (index into the run's list), its tag as read.
  std::function<void(int index, const sound::AudioInfo& info)> fileSelected;
  // A copy is about to start.
  std::function<void(const QString& source, const QString& target)> copying;
  // One more file handled, imported or not (once what it stored is stored).
  std::function<void()> fileCounted;
  // Lets the window repaint and handle its buttons (Stop); between batches.
  std::function<void()> yield;
  // Lets the window repaint only; within a batch, once per file.
  std::function<void()> repaint;
  // The files are done; before the closing messages.
  std::function<void()> finished;
};

struct RunDatabases {
  const Database* tracks = nullptr;
  const Database* reference = nullptr;
  const Database* tagBase = nullptr;
  const syncjournal::Journal* journal = nullptr;  // none or nullptr: no journal
};

struct ExportChoice {
  bool newTracks = false;  // ExportNewTracks
  bool extended = false;   // ExtendedExport
};

class InfoAhead;
struct FileValues;

class ImportRun {
 public:
  enum class FileResult { Imported, Declined, NotImported };

  ImportRun(RunSettings settings, QStringList files, RunDatabases db, ExportChoice exports);
  ~ImportRun();

  // Ends the run before the next file's turn.
  void requestStop() { stopRequested_ = true; }
  bool stopRequested() const { return stopRequested_; }

  // Runs every file, then the end; false when a stop ended it first (the end
  // is then left out).
  bool run(const RunDisplay& display);

  const QStringList& files() const { return files_; }
  int importedCount() const { return imported_; }
  int notImportedCount() const { return notImported_; }
  // What the last delivery left: the message the run gave; empty when nothing.
  const QString& heldBack() const { return heldBack_; }
  const QStringList& copiedSources() const { return copied_; }

 private:
  // A file stored in the open batch, with what follows its commit.
  struct Pending {
    QString copiedSource;  // empty when nothing was copied
    int index = 0;         // in the run's list
    qint64 trackId = 0;    // the stored track's id
    qint64 token = 0;      // its record in the outbox
    bool takenBack = false;  // its copy could not be put in place
  };

  FileResult importFile(int index, const RunDisplay& display);
  bool isDuplicate(const QString& performer, const QString& title) const;
  // Adds the file's performer, genre, language and tempo to their lists
  // where they are missing.
  void listNames(const FileValues& v);
  // Stores the open batch before a step that would wait for the source
  // longer than an instant (`ready` says whether it is there; WriteBatch::
  // dueBefore), or once its time is up.
  void storeBeforeWaiting(const std::function<bool(std::chrono::milliseconds within)>& ready,
                          const RunDisplay& display);
  // The file's copy made ahead (core/CopiesAhead.h take), waited for with
  // nothing open.
  std::optional<filecopy::Prepared> takeCopy(int index, const RunDisplay& display);
  // Puts the copies of the files handled in place; a file whose copy cannot
  // be placed is taken back out of the batch.
  void placeCopies(const RunDisplay& display);
  void endBatch(const RunDisplay& display);
  void yield(const RunDisplay& display) const;
  void end(const RunDisplay& display);
  void tellHeldBack() const;

  RunSettings s_;
  QStringList files_;
  RunDatabases db_;
  ExportChoice exports_;
  bool stopRequested_ = false;
  int imported_ = 0;
  int notImported_ = 0;
  QStringList copied_;  // sources copied for an imported track, in copy order
  QSet<QString> namesGiven_;  // the names the copies of the run were given
  WriteBatch* batch_ = nullptr;  // while run() runs
  outbox::Outbox* outbox_ = nullptr;  // while run() runs
  InfoAhead* infos_ = nullptr;  // while run() runs
  filecopy::CopiesAhead* copies_ = nullptr;  // while a run in copy mode runs
  std::unique_ptr<tagcode::TagCodeGiver> giver_;
  QList<Pending> pending_;
  int counted_ = 0;  // files handled in the open batch, shown at its commit
  QString heldBack_;  // what the last delivery left, told at the end
};

// Deletes the copied sources one by one in their order; stops at the first
// that cannot be deleted (one already gone counts as deleted). A source that
// was a link goes itself, never the file it leads to. True when every one is
// gone.
bool deleteSources(const QStringList& sources);

// The connections a run writes (the tracks, the reference lists, the TAG
// base), taken for writing (ownconnections::forWriting) on the window thread
// before the run counts as running: its own hold would keep a take-over of
// their side files out. Throws DbError with the refusal of the moment where
// one still cannot write; the run is then not started. The journal holds
// back what it cannot take, with its reason (data/Outbox.h).
void takeForWriting(const RunDatabases& db);

}  // namespace audioimport
