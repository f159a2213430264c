#include "catalogimport/CatalogueImport.h"

#include "app/ExportLog.h"
#include "catalogimport/ImportPaths.h"
#include "catalogimport/ImportRowFill.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "data/TrackNumbering.h"
#include "platform/DurableAtEnd.h"
#include "platform/FileCopy.h"

#include <limits>

namespace importrun {
namespace {

const QString kAudio = QStringLiteral("Audio");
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
  if (hooks_.yield) hooks_.yield();
}

QDateTime CatalogueImport::now() const { return hooks_.clock ? hooks_.clock() : QDateTime::currentDateTime(); }

Report CatalogueImport::run() {
  report_ = Report{};
  // Each row still commits on its own; the disk holds them all at the end.
  const DurableAtEnd durable{&db_.tracks, &db_.reference, &db_.tags, &db_.journal};
  try {
    const tagcode::TagCodeGiver giver(db_.tags);  // one for the whole run
    if (runPass(passProfile(format_, false), giver)) runPass(passProfile(format_, true), giver);
  } catch (const std::exception& e) {
    report_.fatal = messageOf(e);
  }
  return report_;
}

bool CatalogueImport::runPass(const PassProfile& p, const tagcode::TagCodeGiver& giver) {
  const QString table = QStringLiteral("[%1]").arg(p.workTable);
  const qint32 count = static_cast<qint32>(
      db_.work.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Marker <> 0").arg(table)).toLongLong());
  if (hooks_.passStarted) hooks_.passStarted(count);
  const QString next = QStringLiteral("SELECT * FROM %1 WHERE Marker <> 0 AND id > ? ORDER BY id LIMIT %2").arg(table).arg(kBatch);
  qint64 after = std::numeric_limits<qint64>::min();
  qint32 done = 0;
  for (;;) {
    // The rows are read a batch at a time in key order; the ticks cannot
    // change while the run works.
    const QVector<Row> batch = db_.work.rows(next, {after});
    if (batch.isEmpty()) return true;
    for (const Row& work : batch) {
      after = work.integer(QStringLiteral("id"));
      if (hooks_.status) hooks_.status(statusText(done + 1, count));
      yield();
      importRow(p, work, giver);
      ++done;
      if (hooks_.rowDone) hooks_.rowDone(done);
      yield();
      if (hooks_.stopRequested && hooks_.stopRequested()) {
        report_.stopped = true;
        return false;
      }
    }
  }
}

bool CatalogueImport::copyFile(const QString& source, const QString& target) {
  if (source.isEmpty()) return false;  // not on the medium
  return filecopy::copy(source, target, places_.targetRoot, [this](qint64, qint64) { yield(); }).ok();
}

void CatalogueImport::importRow(const PassProfile& p, const Row& work, const tagcode::TagCodeGiver& giver) {
  const PlacedFile file = placeFile(work.text(QStringLiteral("path")), p.pathForm, places_.sourceRoot,
                                    places_.targetRoot, places_.copyFiles);
  if (!file.ok()) {
    report_.problems << problemLine(work, reasonInvalidPath());
    return;
  }
  if (places_.copyFiles && !copyFile(file.source, file.target)) {
    report_.problems << problemLine(work, reasonCopyFailed());
    return;
  }
  yield();

  const int importType = hooks_.importType ? hooks_.importType() : 0;
  Row given = trackRow(work, p, file.target, importType, now());
  for (int i = 0; i < kReferenceColumnCount; ++i) {
    const QVariant name = work.value(QString::fromLatin1(referenceColumns()[i].workColumn));
    if (name.isValid() && !name.isNull()) refnames::addUnlessListed(db_.reference, listOf(i), name.toString());
  }
  const Row stored = store(given, work, giver);
  ++report_.imported;

  // Each step after the store stands on its own: the track is there either way.
  if (db_.journal.isOpen()) {
    try {
      syncjournal::append(db_.journal, syncjournal::Added, journalRow(given, stored, work, p, now()));
    } catch (const std::exception&) {
      report_.problems << problemLine(work, reasonNoJournalRow());
    }
  }
  if (exports_.newTracks) {
    try {
      exportlog::appendLine(exports_.folder, exportlog::fieldsOf(stored, p.longLines && exports_.extended));
    } catch (const std::exception&) {
      report_.problems << problemLine(work, reasonNoExportLine());
    }
  }
}

// The number, the TAG code and the row in one transaction of quarnel.mdb, so
// that no other writer takes the number in between and a refused row keeps
// neither. given gets the number and the code; returns the row as stored.
Row CatalogueImport::store(Row& given, const Row& work, const tagcode::TagCodeGiver& giver) {
  qint64 id = 0;
  db_.tracks.transaction([&] {
    given.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(db_.tracks));
    given.set(QStringLiteral("TrackID"), giver.give(work.text(QStringLiteral("artiest"))));
    id = db_.tracks.insert(kAudio, given);
  });
  const std::optional<Row> stored = db_.tracks.first(Query{kAudio, QStringLiteral("id = ?"), {id}, {}});
  if (!stored) throw DbError(DbErrorKind::Other, QStringLiteral("De geïmporteerde track is niet meer in de database."));
  return *stored;
}

}  // namespace importrun
