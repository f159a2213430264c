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
#include "platform/CaseFold.h"
#include "platform/DurableAtEnd.h"
#include "platform/FileCopy.h"
#include "platform/WriteBatch.h"

#include <QScopeGuard>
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

CatalogueImport::CatalogueImport(catalogue::Format f, Databases dbs, Places places, ExportChoice exports, Hooks hooks)
    : format_(f), db_(std::move(dbs)), places_(std::move(places)), exports_(std::move(exports)), hooks_(std::move(hooks)) {}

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
  // The disk holds the batches once, at the end.
  const DurableAtEnd durable{&db_.tracks, &db_.reference, &db_.tags, &db_.journal};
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
    // The rows stored before the error stay, with their lines.
    const QString error = messageOf(e);
    endBatch();
    report_.fatal = error;
  }
  batch_ = nullptr;
  outbox_ = nullptr;
  return report_;
}

bool CatalogueImport::endBatch() {
  const WriteBatch::Outcome stored = batch_->commit();
  const QList<Pending> rows = std::exchange(pending_, {});
  bool ok = true;
  qint32 lines = 0;
  for (const Pending& r : rows) lines += r.leftOut.isEmpty() ? 1 : 0;
  const bool tracksStored = stored.holds(&db_.tracks);
  if (!tracksStored && (lines > 0 || !stored.complete)) {
    // Nothing of the batch's tracks is there: the run ends with the cause.
    report_.fatal = stored.error;
    ok = false;
  }
  // The rows and lines of the stored tracks; a part that fails now is named
  // and follows later (or at the next start).
  const outbox::Delivery delivered = outbox_->deliver();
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
  // The next rows' files are copied while a row is stored; what is not placed
  // when the pass ends is removed.
  std::optional<CopyAhead> ahead;
  if (places_.copyFiles) ahead.emplace(p.pathForm, sourceRoot_, targetRoot_);
  ahead_ = ahead ? &*ahead : nullptr;
  const auto noAhead = qScopeGuard([this] { ahead_ = nullptr; });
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

bool CatalogueImport::copyFile(const QString& source, const QString& target) {
  if (source.isEmpty()) return false;  // not on the medium
  const auto copy = [&] { return filecopy::copy(source, target, places_.targetRoot, [this](qint64, qint64) { yield(); }); };
  filecopy::Outcome copied = copy();
  // The copies made ahead may hold the room this row needs: they go, and the
  // row is tried again.
  if (copied.noRoom() && ahead_ && ahead_->makeRoom([this] { yield(); })) copied = copy();
  return copied.ok();
}

void CatalogueImport::importRow(const PassProfile& p, const Row& work, const tagcode::TagCodeGiver& giver) {
  std::optional<PreparedFile> prepared;
  if (ahead_) prepared = ahead_->take(work.integer(QStringLiteral("id")), [this] { yield(); });
  const PlacedFile file =
      prepared ? prepared->file
               : placeFile(work.text(QStringLiteral("path")), p.pathForm, sourceRoot_, targetRoot_, places_.copyFiles);
  const auto leaveOut = [&](const QString& reason) {
    if (batch_->isOpen())
      pending_ << Pending{work, reason, {}, 0};
    else
      report_.problems << problemLine(work, reason);
  };
  if (!file.ok()) return leaveOut(reasonInvalidPath());
  if (places_.copyFiles) {
    // A copy made ahead is placed now, at its row's turn.
    const bool copied = prepared && prepared->staged ? filecopy::place(*prepared->staged).ok()
                                                     : copyFile(file.source, file.target);
    if (!copied) return leaveOut(reasonCopyFailed());
  }
  yield();

  const int importType = hooks_.importType ? hooks_.importType() : 0;
  Row given = trackRow(work, p, file.target, importType, stamp());
  batch_->ensureOpen();
  for (int i = 0; i < kReferenceColumnCount; ++i) {
    const QVariant name = work.value(QString::fromLatin1(referenceColumns()[i].workColumn));
    if (!name.isValid() || name.isNull()) continue;
    // The names repeat from row to row: one found or added in this run is
    // not looked up again (keyed as the list's unique index compares).
    const QString text = name.toString();
    const QString key = casefold::fold(text);
    if (listed_[i].contains(key)) continue;
    refnames::addUnlessListed(db_.reference, listOf(i), text);
    listed_[i].insert(key);
  }
  const newtrack::Stored stored = store(given, giver);
  Pending row{work, {}, stored.row, 0};
  // What follows the track is recorded with it: a track the outbox cannot
  // take is not kept.
  try {
    QStringList line;
    if (outbox_->exportsNewTracks()) line = exportlog::fieldsOf(stored.row, pendingExtended_);
    row.token = outbox_->record(syncjournal::Added, journalRow(given, stored.row, work, p, stamp()), line);
  } catch (const DbError&) {
    db_.tracks.remove(QStringLiteral("Audio"), QStringLiteral("id"), stored.id);
    throw;
  }
  pending_ << row;
}

// The number, the TAG code and the row in one transaction of quarnel.mdb, so
// that no other writer takes the number in between and a refused row keeps
// neither. given gets the number and the code; returns the row as stored.
newtrack::Stored CatalogueImport::store(Row& given, const tagcode::TagCodeGiver& giver) {
  // Read back only what follows the store: the export line's fields and the
  // journal's columns taken from the stored row.
  static const QStringList kReadBack{"tracknr", "TrackID", "Artiest", "Titel",  "path",  "Jaartal", "Jaarcat",
                                     "Taal",    "Tempo",   "Genre",   "LengteMin", "LengteSec", "Type"};
  const newtrack::Stored s = newtrack::store(db_.tracks, db_.tags, giver, given, kReadBack);
  // The journal row takes the number and code the track was given.
  for (const QString column : {QStringLiteral("tracknr"), QStringLiteral("TrackID")}) given.set(column, s.row.value(column));
  return s;
}

}  // namespace importrun
