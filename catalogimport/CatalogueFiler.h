#pragma once
// Files catalogue rows into the work lists of their format: a row is a
// duplicate when its performer is listed in Uitvoerder and the track database
// holds a track of that performer whose title, blanks at both ends removed,
// equals the row's title exactly (case counts); every other row is new. A
// performer missing from Uitvoerder is added to it; an empty performer is
// neither looked up nor added, and its row is new.
#include "data/CatalogueColumns.h"
#include "core/Database.h"
#include "core/Row.h"

#include <QSet>
#include <QStringList>
#include <QVector>

class CatalogueFiler {
 public:
  enum class Outcome { New, Duplicate };

  // The connection the filing writes (the performers of data.mdb), taken for
  // writing (ownconnections::forWriting) on the window thread before the
  // reading counts as running: its own hold would keep a take-over of the
  // side files out. Throws DbError with the refusal of the moment where it
  // still cannot write; nothing is read then.
  static void takeForWriting(const Database& reference);

  // reference: data.mdb; tracks: quarnel.mdb; work: the format's work file.
  CatalogueFiler(const Database& reference, const Database& tracks, const Database& work,
                 catalogue::Format format, int currentYear);
  ~CatalogueFiler();
  CatalogueFiler(const CatalogueFiler&) = delete;
  CatalogueFiler& operator=(const CatalogueFiler&) = delete;

  // Empties the format's two work lists (inside the caller's transaction).
  void clearLists();
  // Files a batch of catalogue rows (their columns named as the catalogue
  // names them), in their order: the look-ups of the whole batch in one read
  // of the reference and track databases, which has ended before the rows go
  // into the work lists and this returns. The outcome of each row, in order.
  QVector<Outcome> file(const QVector<Row>& catalogueRows);
  // A reading stopped after `filed` rows of the last batch: the performers
  // that only its later rows added are not written.
  void stoppedAfter(int filed);

  // Performers added so far, in the order met, not yet written.
  const QStringList& pendingPerformers() const { return added_; }
  // Writes the added performers to Uitvoerder in one transaction; a name that
  // another program listed meanwhile is left as it is.
  void writePerformers();

 private:
  Outcome lookUp(const Row& catalogueRow);
  bool performerListed(const QString& performer);
  bool titleHeld(const QString& performer, const QString& title) const;

  Database reference_;  // held, so that the statements keep their connections
  Database tracks_;
  Database work_;
  catalogue::Format format_;
  int currentYear_;
  Database::Statement findPerformer_;
  Database::Statement findTitle_;
  Database::Statement insertNew_;
  Database::Statement insertDupe_;
  QStringList newColumns_;
  QStringList dupeColumns_;
  QSet<QString> addedFolded_;
  QStringList added_;
  QVector<int> addedBefore_;  // per row of the last batch: added_'s size before its look-up
};
