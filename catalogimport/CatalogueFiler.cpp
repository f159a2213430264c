#include "catalogimport/CatalogueFiler.h"

#include "catalogimport/WorkRowFill.h"
#include "data/ReferenceNames.h"
#include "core/CaseFold.h"

namespace {

QString insertSql(const QString& table, const QStringList& columns) {
  QStringList names{QStringLiteral("[Marker]")};
  QStringList marks{QStringLiteral("?")};
  for (const QString& c : columns) {
    names << QStringLiteral("[%1]").arg(c);
    marks << QStringLiteral("?");
  }
  return QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Look-ups of one batch of rows read one snapshot of the reference and track
// databases instead of locking them statement by statement; short batches
// keep the other programs' checkpoints going.
constexpr int kSnapshotRows = 500;

}  // namespace

CatalogueFiler::CatalogueFiler(const Database& reference, const Database& tracks, const Database& work,
                               catalogue::Format format, int currentYear)
    : reference_(reference),
      tracks_(tracks),
      work_(work),
      format_(format),
      currentYear_(currentYear),
      newColumns_(catalogue::workColumns(format, false)),
      dupeColumns_(catalogue::workColumns(format, true)) {
  // refnames::isListed, prepared once for the whole reading.
  findPerformer_ = reference.prepare(QStringLiteral("SELECT 1 FROM [%1] WHERE [%2] = ? LIMIT 1")
                                         .arg(refnames::tableOf(refnames::List::Performers),
                                              refnames::columnOf(refnames::List::Performers)));
  // The expression is that of the index ix_Audio_Titel_Artiest, so one index
  // look-up answers it however many tracks the performer has; a function's
  // result compares exactly, case included.
  findTitle_ = tracks.prepare(
      QStringLiteral("SELECT 1 FROM Audio WHERE Artiest = ? AND ifnull(trim(Titel, ' '), '') = ? LIMIT 1"));
  insertNew_ = work.prepare(insertSql(catalogue::newTracksTable(format), newColumns_));
  insertDupe_ = work.prepare(insertSql(catalogue::dupesTable(), dupeColumns_));
}

void CatalogueFiler::clearLists() {
  work_.exec(QStringLiteral("DELETE FROM [%1]").arg(catalogue::newTracksTable(format_)));
  work_.exec(QStringLiteral("DELETE FROM [%1]").arg(catalogue::dupesTable()));
}

bool CatalogueFiler::performerListed(const QString& performer) {
  if (addedFolded_.contains(casefold::fold(performer))) return true;
  return findPerformer_.scalar({performer}).isValid();
}

bool CatalogueFiler::titleHeld(const QString& performer, const QString& title) const {
  // An empty title is bound as text: a missing title counts as empty text.
  return findTitle_.scalar({performer, title.isNull() ? QStringLiteral("") : title}).isValid();
}

CatalogueFiler::Outcome CatalogueFiler::file(const Row& catalogueRow) {
  if (snapshotRows_ >= kSnapshotRows) closeSnapshot();
  openSnapshot();
  const QString performer = filing::performerOf(catalogueRow);
  bool duplicate = false;
  if (!performer.isEmpty()) {
    if (performerListed(performer)) {
      duplicate = titleHeld(performer, filing::titleOf(catalogueRow));
    } else {
      addedFolded_.insert(casefold::fold(performer));
      added_ << performer;
    }
  }
  (duplicate ? insertDupe_ : insertNew_).exec(filing::workValues(catalogueRow, format_, duplicate, currentYear_));
  return duplicate ? Outcome::Duplicate : Outcome::New;
}

void CatalogueFiler::openSnapshot() {
  if (snapshotRows_++ > 0) return;
  reference_.exec(QStringLiteral("BEGIN"));
  tracks_.exec(QStringLiteral("BEGIN"));
}

void CatalogueFiler::closeSnapshot() {
  if (snapshotRows_ == 0) return;
  snapshotRows_ = 0;
  reference_.exec(QStringLiteral("COMMIT"));
  tracks_.exec(QStringLiteral("COMMIT"));
}

CatalogueFiler::~CatalogueFiler() {
  try {
    closeSnapshot();
  } catch (const DbError&) {
    // a read snapshot that ends badly has nothing to lose
  }
}

void CatalogueFiler::writePerformers() {
  closeSnapshot();
  if (added_.isEmpty()) return;
  reference_.transaction([&] {
    for (const QString& name : added_) refnames::addUnlessListed(reference_, refnames::List::Performers, name);
  });
  added_.clear();
}
