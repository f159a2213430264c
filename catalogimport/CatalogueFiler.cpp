#include "catalogimport/CatalogueFiler.h"

#include "catalogimport/WorkRowFill.h"
#include "data/ReferenceNames.h"
#include "core/CaseFold.h"
#include "core/OwnConnections.h"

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

// The look-ups of a batch in one read of the reference and the track
// database (a read of each file's state at its first statement), not a lock
// taken and let go statement by statement. The read ends with the batch's
// look-ups, before anything else runs: with a rollback journal (a network
// folder) it holds every other station's commit off while it lasts.
class OneRead {
 public:
  OneRead(const Database& a, const Database& b) : a_(a), b_(b) {
    a_.exec(QStringLiteral("BEGIN"));
    try {
      b_.exec(QStringLiteral("BEGIN"));
    } catch (...) {
      end(a_);
      throw;
    }
  }
  ~OneRead() {
    end(b_);
    end(a_);
  }
  OneRead(const OneRead&) = delete;
  OneRead& operator=(const OneRead&) = delete;

 private:
  // A read has nothing to keep: one whose end fails is rolled back.
  static void end(const Database& db) {
    if (!db.inTransaction()) return;
    try {
      db.exec(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
      try {
        db.exec(QStringLiteral("ROLLBACK"));
      } catch (const DbError&) {
        // the connection ends it as it closes
      }
    }
  }
  const Database& a_;
  const Database& b_;
};

}  // namespace

void CatalogueFiler::takeForWriting(const Database& reference) { ownconnections::forWriting(reference); }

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

CatalogueFiler::~CatalogueFiler() = default;

QVector<CatalogueFiler::Outcome> CatalogueFiler::file(const QVector<Row>& catalogueRows) {
  QVector<Outcome> outcomes;
  outcomes.reserve(catalogueRows.size());
  addedBefore_.clear();
  {
    const OneRead read(reference_, tracks_);
    for (const Row& row : catalogueRows) {
      addedBefore_ << static_cast<int>(added_.size());
      outcomes << lookUp(row);
    }
  }
  for (int i = 0; i < catalogueRows.size(); ++i) {
    const bool duplicate = outcomes[i] == Outcome::Duplicate;
    (duplicate ? insertDupe_ : insertNew_).exec(filing::workValues(catalogueRows[i], format_, duplicate, currentYear_));
  }
  return outcomes;
}

CatalogueFiler::Outcome CatalogueFiler::lookUp(const Row& catalogueRow) {
  const QString performer = filing::performerOf(catalogueRow);
  if (performer.isEmpty()) return Outcome::New;
  if (!performerListed(performer)) {
    addedFolded_.insert(casefold::fold(performer));
    added_ << performer;
    return Outcome::New;
  }
  return titleHeld(performer, filing::titleOf(catalogueRow)) ? Outcome::Duplicate : Outcome::New;
}

void CatalogueFiler::stoppedAfter(int filed) {
  if (filed < 0 || filed >= addedBefore_.size()) return;
  while (added_.size() > addedBefore_[filed]) addedFolded_.remove(casefold::fold(added_.takeLast()));
  addedBefore_.clear();
}

void CatalogueFiler::writePerformers() {
  if (added_.isEmpty()) return;
  reference_.transaction([&] {
    for (const QString& name : added_) refnames::addUnlessListed(reference_, refnames::List::Performers, name);
  });
  added_.clear();
}
