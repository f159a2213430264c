#include "fileimport/ImportRun.h"

#include "data/ExportLog.h"
#include "data/NewTrack.h"
#include "data/Outbox.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "fileimport/FileValues.h"
#include "fileimport/ImportedTrack.h"
#include "fileimport/InfoAhead.h"
#include "fileimport/SoundFolder.h"
#include "core/CopiesAhead.h"
#include "core/DurableAtEnd.h"
#include "widgets/ErrorReport.h"
#include "core/FileDelete.h"
#include "core/OwnConnections.h"
#include "widgets/Messages.h"
#include "core/Quietly.h"
#include "core/Settings.h"
#include "core/WriteBatch.h"
#include "sound/AudioInfo.h"

#include <QDateTime>
#include <optional>
#include <utility>

namespace audioimport {
namespace {

const QString kTitle = QStringLiteral("Importeren van geluidsbestanden");

}  // namespace

ImportRun::ImportRun(RunSettings settings, QStringList files, RunDatabases db, ExportChoice exports)
    : s_(std::move(settings)), files_(std::move(files)), db_(db), exports_(exports) {}

ImportRun::~ImportRun() = default;

bool ImportRun::run(const RunDisplay& d) {
  stopRequested_ = false;
  imported_ = notImported_ = 0;
  copied_.clear();
  namesGiven_.clear();
  pending_.clear();
  counted_ = 0;
  heldBack_.clear();
  // The disk holds the batches once, before any source file is deleted; the
  // outbox has it hold them at each delivery too. The tag base and the
  // reference lists keep every commit on disk: a batch's TAG codes and
  // entries are there before the tracks that carry them can be (a checkpoint
  // of the track database may put those on disk at any commit).
  DurableAtEnd durable{db_.tracks, db_.journal ? &db_.journal->database() : nullptr};
  bool stopped = false;
  {
    // A track's journal row and export line are recorded with it and follow
    // its batch's commit (data/Outbox.h).
    const syncjournal::Journal none;
    outbox::Outbox box(*db_.tracks, db_.journal ? *db_.journal : none,
                       {exports_.newTracks, exports_.extended, settings().exportFolder});
    outbox_ = &box;
    // A TAG code is stored before its track.
    WriteBatch batch{db_.reference, db_.tagBase, db_.tracks};
    batch_ = &batch;
    QStringList sources;
    for (const QString& name : files_) sources << trackPath(s_.sourceFolder, name);
    InfoAhead infos(sources, s_.method == Method::Mpeg ? sound::FileKind::Mpeg : sound::FileKind::Any);
    infos_ = &infos;
    // In copy mode the next files are copied while a file is stored; each
    // is put in place from its turn on, before its batch is stored, and
    // what was not placed goes with the copies.
    std::unique_ptr<filecopy::CopiesAhead> copies;
    if (s_.copy) {
      copies = std::make_unique<filecopy::CopiesAhead>(
          s_.destination, [from = s_.sourceFolder, to = s_.destination](const QString& name) {
            return filecopy::Plan{trackPath(from, name), trackPath(to, storedName(name)), 0};
          });
      for (int i = 0; i < files_.size(); ++i) copies->add(i, files_.at(i));
    }
    copies_ = copies.get();
    for (int i = 0; i < files_.size(); ++i) {
      if ((stopped = stopRequested_)) break;  // before a file's turn, never within one
      FileResult r = FileResult::NotImported;
      try {
        r = importFile(i, d);
      } catch (const std::exception&) {
        r = FileResult::NotImported;
      }
      if (r == FileResult::NotImported) ++notImported_;  // an imported file counts once stored
      ++counted_;
      if (!batch.isOpen() || batch.due() || !batch.intact()) {
        endBatch(d);
      } else {
        yield(d);
      }
    }
    endBatch(d);
    batch_ = nullptr;
    infos_ = nullptr;
    copies_ = nullptr;
    outbox_ = nullptr;
  }
  giver_.reset();
  durable.flush();
  if (stopped) {
    tellHeldBack();
    return false;
  }
  end(d);
  return true;
}

void ImportRun::tellHeldBack() const {
  if (!heldBack_.isEmpty()) reportError(heldBack_);
}

void ImportRun::yield(const RunDisplay& d) const {
  // Within a batch only a repaint: a click could start another window's save
  // on the databases the batch holds.
  if (batch_ && batch_->isOpen()) {
    if (d.repaint) d.repaint();
  } else if (d.yield) {
    d.yield();
  }
}

void ImportRun::placeCopies(const RunDisplay& d) {
  if (!copies_) return;
  for (const filecopy::CopiesAhead::Unplaced& u : copies_->placeQueued([&] { yield(d); })) {
    for (Pending& f : pending_) {
      if (f.index != u.key || f.takenBack) continue;
      // Its file could not be put in place: the track and what would follow
      // it are taken back, its TAG code stays used.
      db_.tracks->remove(QStringLiteral("Audio"), QStringLiteral("id"), f.trackId);
      outbox_->withdraw(f.token);
      f.takenBack = true;
    }
  }
}

void ImportRun::endBatch(const RunDisplay& d) {
  // The batch's tracks are stored with their files in place.
  try {
    placeCopies(d);
  } catch (const std::exception&) {
    batch_->rollback();
  }
  const WriteBatch::Outcome stored = batch_->commit();
  const QList<Pending> files = std::exchange(pending_, {});
  // The stored tracks' rows and lines; what fails follows later or at the
  // next start, and is told at the end.
  heldBack_ = outbox::heldBackText(outbox_->deliver());
  if (stored.holds(db_.tracks)) {
    for (const Pending& f : files) {
      if (f.takenBack) {
        ++notImported_;
        continue;
      }
      ++imported_;
      if (!f.copiedSource.isEmpty()) copied_ << f.copiedSource;
    }
  } else {
    notImported_ += static_cast<int>(files.size());  // nothing of the batch's tracks is there
  }
  for (; counted_ > 0; --counted_)
    if (d.fileCounted) d.fileCounted();
  yield(d);  // input now, with nothing open
}

void ImportRun::storeBeforeWaiting(const std::function<bool(std::chrono::milliseconds within)>& ready,
                                   const RunDisplay& d) {
  if (batch_->dueBefore(ready)) endBatch(d);
}

std::optional<filecopy::Prepared> ImportRun::takeCopy(int index, const RunDisplay& d) {
  // A copy not made yet (a slow source) is waited for with nothing open;
  // so is one to be made at its turn.
  storeBeforeWaiting([&](auto within) { return copies_->ready(index, within); }, d);
  return copies_->take(index, [&] { yield(d); });
}

void ImportRun::listNames(const FileValues& v) {
  // Every name the track stores as text stands in its list; an entry the
  // database refuses is simply missing.
  const Database& ref = *db_.reference;
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Performers, v.performer.toUpper()); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Genres, v.genre); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Languages, v.language); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Tempos, v.tempo); });
}

bool ImportRun::isDuplicate(const QString& performer, const QString& title) const {
  // One look-up in ix_Audio_Dubbel: a common title ("Intro") or a
  // performer of hundreds of tracks costs no read of each of them. `=`
  // compares in the columns' case-blind order.
  return db_.tracks
             ->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Audio WHERE Artiest = ? AND Titel = ?)"),
                      {performer, title.toUpper()})
             .toInt() != 0;
}

ImportRun::FileResult ImportRun::importFile(int index, const RunDisplay& d) {
  const QString name = files_.at(index);
  const QString source = trackPath(s_.sourceFolder, name);

  // Its tag and length are read from the source: read with nothing open
  // when the reading ahead is not done yet.
  storeBeforeWaiting([&](auto within) { return infos_->ready(index, within); }, d);
  const FileInfo read = infos_->take(index, [&] { yield(d); });
  const sound::AudioInfo& info = read.info;
  const bool tagRead = read.tagRead;
  if (d.fileSelected) d.fileSelected(index, info);
  const FileValues v = fileValues(s_, name, tagRead ? tagOf(info) : TagValues{});

  bool duplicate = false;
  quietly([&] { duplicate = isDuplicate(v.performer, v.title); });
  if (duplicate) {
    // The question takes input: nothing may be open while it is asked.
    endBatch(d);
    if (msg::box(v.performer + QStringLiteral(" met ") + v.title + QStringLiteral(" Zit reeds in de database, toch importeren ?"),
                 msg::Icon::Question, msg::Buttons::YesNo, QStringLiteral("Track reeds in database")) != msg::Answer::Yes) {
      // A file the user declines keeps its names listed.
      quietly([&] { batch_->ensureOpen(); });
      listNames(v);
      if (copies_) takeCopy(index, d);  // its copy made ahead goes
      return FileResult::Declined;
    }
  }

  const QString target = trackPath(s_.destination, storedName(name));
  bool copied = false;
  if (s_.copy) {
    if (takesAnotherFilesName(source, namesGiven_)) {
      takeCopy(index, d);  // its copy made ahead goes
      return FileResult::NotImported;
    }
    if (d.copying) d.copying(source, target);
    yield(d);
    // The copy made ahead is put in place from now on, before the batch is
    // stored; without one the file is copied now.
    std::optional<filecopy::Prepared> item = takeCopy(index, d);
    if (!item) item = filecopy::Prepared{{source, target, 0}, {}};
    const filecopy::Outcome o = copies_->atTurn(index, *item, [&] { yield(d); });
    if (!o.ok()) return FileResult::NotImported;
    copied = o.kind == filecopy::Outcome::Kind::Copied;
    namesGiven_.insert(storedName(name));
  } else if (!underStoredName(source)) {
    return FileResult::NotImported;  // gone since it was listed (or its readable name taken): no track
  }
  const Row written = importedTrackRow(s_, v, name, info.lengthMs(), QDateTime::currentDateTime());

  Pending file;
  try {
    batch_->ensureOpen();
    // The file's names go into their lists with its track, in a savepoint of
    // the batch: a track the database refuses takes them back.
    db_.reference->transaction([&] {
      listNames(v);
      if (!giver_) giver_ = std::make_unique<tagcode::TagCodeGiver>(*db_.tagBase);
      const newtrack::Stored stored = newtrack::store(*db_.tracks, *db_.tagBase, *giver_, written);
      // The export line and the journal row carry what was stored (the
      // journal row every column, those the table gave by default too),
      // recorded with the track: a track the outbox cannot take is not kept.
      QStringList line;
      if (outbox_->exportsNewTracks()) {
        line = exportlog::fieldsOf(stored.row, exports_.extended);
        line[3] = exportFolder(s_.destination);
        line[4] = storedName(name);
      }
      try {
        file.token = outbox_->recordStored(syncjournal::Added, stored.id, {}, line);
      } catch (const std::exception&) {
        quietly([&] { db_.tracks->remove(QStringLiteral("Audio"), QStringLiteral("id"), stored.id); });
        throw;
      }
      file.trackId = stored.id;
    });
  } catch (const std::exception&) {
    return FileResult::NotImported;
  }
  file.index = index;
  if (copied) file.copiedSource = source;
  pending_ << file;
  return FileResult::Imported;
}

void ImportRun::end(const RunDisplay& d) {
  if (d.finished) d.finished();
  tellHeldBack();
  if (notImported_ > 0)
    msg::exclamation(QStringLiteral("Aantal bestanden dat niet ge-importeerd kon worden : %1").arg(notImported_), kTitle);
  if (!s_.copy) return;
  if (!msg::askYesNo(QStringLiteral("Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?"),
                     QStringLiteral("Bestanden wissen")))
    return;
  if (!deleteSources(copied_)) {
    msg::info(QStringLiteral("Bestanden zijn Alleen-Lezen, kunnen niet automatisch gewist worden"),
              QStringLiteral("Bestanden wissen"));
    return;
  }
  msg::info(QStringLiteral("Bestanden zijn gewist"), QStringLiteral("Bestanden Wissen"));
}

void takeForWriting(const RunDatabases& db) {
  for (const Database* each : {db.tracks, db.reference, db.tagBase})
    if (each) ownconnections::forWriting(*each);
}

bool deleteSources(const QStringList& sources) {
  for (const QString& path : sources)
    if (fileutil::deleteFileOrLinkToFile(path) == fileutil::DeleteResult::Refused) return false;
  return true;
}

}  // namespace audioimport
