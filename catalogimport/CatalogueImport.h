#pragma once
// The catalogue import run: the marked rows of a format's work lists, first
// the new tracks and then the duplicates, each turned into a track of
// quarnel.mdb with its sound file, reference names, track number, TAG code,
// journal row and export line. One engine serves both formats; the passes
// differ only by their profiles (PassProfile.h).
//
// A row whose path fails its check, or whose file cannot be copied, is left
// out whole and named in the report. The number, the TAG code and the track
// row are stored together, with the record of its journal row and export
// line (data/Outbox.h); a database that cannot be read or written ends the
// run there, with that row unstored and without the reference names it
// would have added. A journal row or export line that
// cannot be written after the commit is named in the report; its track
// stays, and the row or line follows later or at the next start.
//
// The rows are stored in batches of about a quarter second (core/
// WriteBatch.h): a row the database refuses takes back only itself, and the
// journal rows, the export lines and the rows shown as done follow their
// batch's commit. The window only repaints within a batch (hook repaint) and
// takes input between batches (hook yield).
//
// When it copies, the next rows' files are checked and copied on worker
// threads while a row is stored (CopyAhead.h); each is put in place only
// from its own row's turn, in the rows' order, and before its row's batch is
// stored (a row whose file cannot be placed then is taken back out of the
// batch), and what was not placed is thrown away at the end. A row whose
// copy is not ready at its turn, nor within an instant (a slow medium), has
// the open batch stored first: the run waits for the medium with nothing
// open, so that no other station's save waits for it.
#include "catalogimport/ImportRowFill.h"
#include "catalogimport/PassProfile.h"
#include "data/SyncJournal.h"
#include "core/Database.h"
#include "core/Row.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class WriteBatch;

namespace newtrack {
struct Stored;
}
namespace outbox {
class Outbox;
}

namespace tagcode {
class TagCodeGiver;
}
namespace filecopy {
class CopiesAhead;
}

namespace importrun {

struct Databases {
  Database work;       // work.mdb or work2.mdb
  Database tracks;     // quarnel.mdb
  Database reference;  // data.mdb
  Database tags;       // tagbase.mdb
  syncjournal::Journal journal;  // the sync journal; none while synchronisation is off
};

struct Places {
  QString sourceRoot;  // the root the catalogue paths start from
  QString targetRoot;  // the destination the files go under
  bool copyFiles = true;
};

struct ExportChoice {
  bool newTracks = false;  // ExportNewTracks
  bool extended = false;   // ExtendedExport
  QString folder;
};

// What the run asks of its window; every hook may be left empty.
struct Hooks {
  std::function<void(const QString& text)> status;
  std::function<void(qint32 count)> passStarted;  // the marked rows of the pass
  std::function<void(qint32 done)> rowDone;       // the rows of the pass handled and stored
  std::function<void()> yield;                    // lets the window repaint and take clicks (between batches)
  std::function<void()> repaint;                  // lets it repaint only (within a batch)
  std::function<bool()> stopRequested;            // asked after every row
  std::function<int()> importType;                // cobType's choice as the row is filled
  std::function<QDateTime()> clock;
};

struct Report {
  qint32 imported = 0;
  QStringList problems;  // one line per row left out or part not written
  bool stopped = false;  // ended after a row by a stop request
  QString fatal;         // the error that ended the run; empty when it ran to its end
  QString heldBack;      // what the journal rows and export lines still hold back, and why; empty: nothing
};

// The reasons a report gives.
QString reasonInvalidPath();    // "ongeldig pad"
QString reasonCopyFailed();     // "kopiëren mislukt"
QString reasonNoJournalRow();   // "geen journaalrij"
QString reasonNoExportLine();   // "geen exportregel"

// The status text of a row: "Copieert track 3 van 12 tracks".
QString statusText(qint32 row, qint32 count);

// The connections a run writes (the tracks, the reference lists, the TAG
// base), taken for writing (ownconnections::forWriting) on the window thread
// before the run counts as running: its own hold would keep a take-over of
// their side files out. Throws DbError with the refusal of the moment where
// one still cannot write; the run is then not started. The journal holds
// back what it cannot take, with its reason (data/Outbox.h).
void takeForWriting(const Databases& dbs);

class CatalogueImport {
 public:
  CatalogueImport(catalogue::Format f, Databases dbs, Places places, ExportChoice exports, Hooks hooks);
  ~CatalogueImport();
  Report run();

 private:
  // A row stored in the open batch, with what follows its commit.
  // A row handled while a batch is open, with what follows its commit (its
  // lines of the report keep the rows' order).
  struct Pending {
    Row work;
    QString leftOut;  // the reason a row was left out; empty for a stored one
    Row stored;
    qint64 token = 0;  // its record in the outbox
    qint64 key = 0;      // the work row's id
    qint64 trackId = 0;  // the stored track's id
  };

  bool runPass(const PassProfile& p, const tagcode::TagCodeGiver& giver);
  void importRow(const PassProfile& p, const Row& work, const tagcode::TagCodeGiver& giver);
  newtrack::Stored store(const Row& given, const tagcode::TagCodeGiver& giver);
  // Puts the copies of the rows handled in place; a row whose copy cannot be
  // placed is taken back out of the batch.
  void placeCopies();
  bool endBatch();
  void yield() const;
  // Now as the track and journal store it, read again only when the second
  // changes (the local clock costs a time zone look-up on every reading).
  QString stamp();

  catalogue::Format format_;
  Databases db_;
  Places places_;
  ExportChoice exports_;
  Hooks hooks_;
  Report report_;
  WriteBatch* batch_ = nullptr;  // while run() runs
  outbox::Outbox* outbox_ = nullptr;  // while run() runs
  std::unique_ptr<filecopy::CopiesAhead> ahead_;  // while a pass that copies runs
  QList<Pending> pending_;
  bool pendingExtended_ = false;
  catpath::Root sourceRoot_{QString()};
  catpath::Root targetRoot_{QString()};
  qint64 stampSecond_ = -1;
  QString stamp_;
  // Per reference list, the folded names known to be listed in this run.
  QSet<QString> listed_[kReferenceColumnCount];
  qint32 passDone_ = 0;          // rows of the pass handled
  qint32 shownDone_ = 0;         // of those, shown as done (once stored)
};

}  // namespace importrun
