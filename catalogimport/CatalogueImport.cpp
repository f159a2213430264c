#include "catalogimport/CatalogueImport.h"

#include "data/ExportLog.h"
#include "catalogimport/CopyAhead.h"
#include "catalogimport/ImportPaths.h"
#include "catalogimport/ImportRowFill.h"
#include "data/NewTrack.h"
#include "data/Outbox.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "core/CaseFold.h"
#include "core/DurableAtEnd.h"
#include "core/CopiesAhead.h"
#include "core/OwnConnections.h"
#include "core/WriteBatch.h"

#include <limits>
#include <optional>
#include <utility>

namespace importrun {
namespace {

constexpr int kBatch = 200;

refnames::List listOf(int referenceColumn) {
  switch (referenceColumn) {
    case 0: return refnames::List::Languages;
    case 1: return refnames::List::Tempos;
    default: return refnames::List::Genres;
  }
}

QString messageOf(const std::exception& e) {
  if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
  return QString::fromStdString(e.what());
}

}  // namespace

QString reasonInvalidPath() { return QStringLiteral("ongeldig pad"); }
QString reasonCopyFailed() { return QStringLiteral("kopiëren mislukt"); }
QString reasonNoJournalRow() { return QStringLiteral("geen journaalrij"); }
QString reasonNoExportLine() { return QStringLiteral("geen exportregel"); }

QString statusText(qint32 row, qint32 count) {
  return QStringLiteral("Copieert track %1 van %2 tracks").arg(row).arg(count);
}

void takeForWriting(const Databases& dbs) {
  for (const Database* each : {&dbs.tracks, &dbs.reference, &dbs.tags}) ownconnections::forWriting(*each);
}

CatalogueImport::CatalogueImport(catalogue::Format f, Databases dbs, Places places, ExportChoice exports, Hooks hooks)
    : format_(f), db_(std::move(dbs)), places_(std::move(places)), exports_(std::move(exports)), hooks_(std::move(hooks)) {}

CatalogueImport::~CatalogueImport() = default;

void CatalogueImport::yield() const {
  // Within a batch only a repaint: a click could start another window's save
  // on the databases the batch holds.
  if (batch_ && batch_->isOpen()) {
    if (hooks_.repaint) hooks_.repaint();
  } else if (hooks_.yield) {
    hooks_.yield();
  }
}

QString CatalogueImport::stamp() {
  if (hooks_.clock) return syncjournal::storedDateTime(hooks_.clock());
  const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
  if (second != stampSecond_) {
    stampSecond_ = second;
    stamp_ = syncjournal::storedDateTime(QDateTime::fromSecsSinceEpoch(second));
  }
  return stamp_;
}

Report CatalogueImport::run() {
  report_ = Report{};
  pending_.clear();
  for (QSet<QString>& names : listed_) names.clear();
  // The roots are resolved once for every row of the run.
  sourceRoot_ = catpath::Root(places_.copyFiles ? places_.sourceRoot : QString());
  targetRoot_ = catpath::Root(places_.targetRoot);
  // The disk holds the batches once, at the end; the outbox has it hold them
  // at each delivery too. The tag base and the reference lists keep every
  // commit on disk: a batch's TAG codes and entries are there before the
  // tracks that carry them can be (a checkpoint of the track database may put
  // those on disk at any commit).
  const DurableAtEnd durable{&db_.tracks, &db_.journal.database()};
  // A track's journal row and export line are recorded with it and follow
  // its batch's commit (data/Outbox.h).
  outbox::Outbox box(db_.tracks, db_.journal, {exports_.newTracks, exports_.extended, exports_.folder});
  outbox_ = &box;
  // A TAG code is stored before its track.
  WriteBatch batch{&db_.reference, &db_.tags, &db_.tracks};
  batch_ = &batch;
  try {
    const tagcode::TagCodeGiver giver(db_.tags);  // one for the whole run
    if (runPass(passProfile(format_, false), giver)) runPass(passProfile(format_, true), giver);
  } catch (const std::exception& e) {
    // The rows stored before the error stay, with their lines (and their
    // files, placed first).
    const QString error = messageOf(e);
    endBatch();
    report_.fatal = error;
  }
  // What was copied ahead and not placed goes.
  ahead_.reset();
  batch_ = nullptr;
  outbox_ = nullptr;
  return report_;
}

void CatalogueImport::placeCopies() {
  if (!ahead_) return;
  for (const filecopy::CopiesAhead::Unplaced& u : ahead_->placeQueued([this] { yield(); })) {
    for (Pending& r : pending_) {
      if (r.key != u.key || !r.leftOut.isEmpty()) continue;
      // Its file could not be put in place: the track and what would
      // follow it are taken back, its TAG code stays used.
      db_.tracks.remove(QStringLiteral("Audio"), QStringLiteral("id"), r.trackId);
      outbox_->withdraw(r.token);
      r.leftOut = reasonCopyFailed();
    }
  }
}

bool CatalogueImport::endBatch() {
  // The batch's rows are stored with their files in place.
  QString lost;
  try {
    placeCopies();
  } catch (const std::exception& e) {
    lost = messageOf(e);
    batch_->rollback();
  }
  const WriteBatch::Outcome stored = batch_->commit();
  const QList<Pending> rows = std::exchange(pending_, {});
  bool ok = true;
  qint32 lines = 0;
  for (const Pending& r : rows) lines += r.leftOut.isEmpty() ? 1 : 0;
  const bool tracksStored = stored.holds(&db_.tracks);
  if (!tracksStored && (lines > 0 || !stored.complete || !lost.isEmpty())) {
    // Nothing of the batch's tracks is there: the run ends with the cause.
    report_.fatal = lost.isEmpty() ? stored.error : lost;
    ok = false;
  }
  // The rows and lines of the stored tracks; a part that fails now is named
  // and follows later (or at the next start).
  const outbox::Delivery delivered = outbox_->deliver();
  report_.heldBack = outbox::heldBackText(delivered);
  for (const Pending& r : rows) {
    if (!r.leftOut.isEmpty()) {
      report_.problems << problemLine(r.work, r.leftOut);
      continue;
    }
    if (!tracksStored) continue;
    ++report_.imported;
    if (delivered.withoutRow.contains(r.token)) report_.problems << problemLine(r.work, reasonNoJournalRow());
    if (delivered.withoutLine.contains(r.token)) report_.problems << problemLine(r.work, reasonNoExportLine());
  }
  if (!ok) return false;
  if (shownDone_ != passDone_ && hooks_.rowDone) hooks_.rowDone(passDone_);
  shownDone_ = passDone_;
  yield();  // input now, with nothing open
  return true;
}

bool CatalogueImport::runPass(const PassProfile& p, const tagcode::TagCodeGiver& giver) {
  const QString table = QStringLiteral("[%1]").arg(p.workTable);
  const qint32 count = static_cast<qint32>(
      db_.work.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Marker <> 0").arg(table)).toLongLong());
  if (hooks_.passStarted) hooks_.passStarted(count);
  pendingExtended_ = p.longLines && exports_.extended;
  const QString next = QStringLiteral("SELECT * FROM %1 WHERE Marker <> 0 AND id > ? ORDER BY id LIMIT %2").arg(table).arg(kBatch);
  qint64 after = std::numeric_limits<qint64>::min();
  passDone_ = shownDone_ = 0;
  // The next rows' files are copied while a row is stored; the copies of the
  // last pass that were not placed go with it.
  ahead_.reset();
  if (places_.copyFiles)
    ahead_ = std::make_unique<filecopy::CopiesAhead>(places_.targetRoot, rowPlanner(p.pathForm, sourceRoot_, targetRoot_));
  // Every marked row's path at once, so the copies ahead run on over the
  // ends of the batches read below.
  if (ahead_)
    for (const Row& r : db_.work.rows(QStringLiteral("SELECT id, path FROM %1 WHERE Marker <> 0 ORDER BY id").arg(table)))
      ahead_->add(r.integer(QStringLiteral("id")), r.text(QStringLiteral("path")));
  for (;;) {
    // The rows are read a batch at a time in key order; the ticks cannot
    // change while the run works.
    const QVector<Row> batch = db_.work.rows(next, {after});
    if (batch.isEmpty()) return endBatch();
    for (const Row& work : batch) {
      after = work.integer(QStringLiteral("id"));
      if (hooks_.status) hooks_.status(statusText(passDone_ + 1, count));
      yield();
      // A row whose file is not copied yet (a slow drive) is waited for with
      // nothing open: the batch is stored first.
      if (batch_->dueBefore([&](auto within) { return !ahead_ || ahead_->ready(after, within); }) && !endBatch())
        return false;
      importRow(p, work, giver);
      ++passDone_;
      if (!batch_->isOpen()) {
        if (hooks_.rowDone) hooks_.rowDone(passDone_);
        shownDone_ = passDone_;
      }
      yield();
      if (hooks_.stopRequested && hooks_.stopRequested()) {
        report_.stopped = true;
        endBatch();
        return false;
      }
      if ((batch_->due() || !batch_->intact()) && !endBatch()) return false;
    }
  }
}

void CatalogueImport::importRow(const PassProfile& p, const Row& work, const tagcode::TagCodeGiver& giver) {
  const qint64 rowKey = work.integer(QStringLiteral("id"));
  std::optional<filecopy::Prepared> prepared;
  if (ahead_) prepared = ahead_->take(rowKey, [this] { yield(); });
  const PlacedFile file =
      prepared ? placedFile(prepared->plan)
               : placeFile(work.text(QStringLiteral("path")), p.pathForm, sourceRoot_, targetRoot_, places_.copyFiles);
  const auto leaveOut = [&](const QString& reason) {
    if (batch_->isOpen())
      pending_ << Pending{work, reason, {}, 0};
    else
      report_.problems << problemLine(work, reason);
  };
  if (!file.ok()) return leaveOut(reasonInvalidPath());
  if (places_.copyFiles) {
    if (file.source.isEmpty()) return leaveOut(reasonCopyFailed());  // not on the medium
    // A copy made ahead is put in place from now on, before the row's batch
    // is stored; else the file is copied now.
    if (!prepared) prepared = filecopy::Prepared{planOf(file), {}};
    if (!ahead_->atTurn(rowKey, *prepared, [this] { yield(); }).ok()) return leaveOut(reasonCopyFailed());
  }
  yield();

  const int importType = hooks_.importType ? hooks_.importType() : 0;
  const Row given = trackRow(work, p, file.target, importType, stamp());
  batch_->ensureOpen();
  QList<std::pair<int, QString>> listedNow;
  Pending row;
  // The row's names go into their lists with its track, in a savepoint of
  // the batch: a track the database refuses takes them back.
  db_.reference.transaction([&] {
    for (int i = 0; i < kReferenceColumnCount; ++i) {
      const QVariant name = work.value(QString::fromLatin1(referenceColumns()[i].workColumn));
      if (!name.isValid() || name.isNull()) continue;
      // The names repeat from row to row: one found or added in this run is
      // not looked up again (keyed as the list's unique index compares).
      const QString text = name.toString();
      const QString key = casefold::fold(text);
      if (listed_[i].contains(key)) continue;
      refnames::addUnlessListed(db_.reference, listOf(i), text);
      listedNow << std::pair{i, key};
    }
    const newtrack::Stored stored = store(given, giver);
    row = Pending{work, {}, stored.row, 0, rowKey, stored.id};
    // What follows the track is recorded with it: a track the outbox cannot
    // take is not kept.
    try {
      QStringList line;
      if (outbox_->exportsNewTracks()) line = exportlog::fieldsOf(stored.row, pendingExtended_);
      row.token = outbox_->recordStored(syncjournal::Added, stored.id, journalOwnColumns(work, p, stamp()), line);
    } catch (const DbError&) {
      db_.tracks.remove(QStringLiteral("Audio"), QStringLiteral("id"), stored.id);
      throw;
    }
  });
  for (const auto& [list, key] : listedNow) listed_[list].insert(key);
  pending_ << row;
}

// The number, the TAG code and the row in one transaction of quarnel.mdb, so
// that no other writer takes the number in between and a refused row keeps
// neither. Returns the row as stored.
newtrack::Stored CatalogueImport::store(const Row& given, const tagcode::TagCodeGiver& giver) {
  // Read back only what the export line takes: the journal row is copied
  // from the stored track by the outbox.
  static const QStringList kReadBack{"tracknr", "TrackID", "Artiest", "Titel",  "path",  "Jaartal", "Jaarcat",
                                     "Taal",    "Tempo",   "Genre",   "LengteMin", "LengteSec"};
  return newtrack::store(db_.tracks, db_.tags, giver, given, kReadBack);
}

}  // namespace importrun
