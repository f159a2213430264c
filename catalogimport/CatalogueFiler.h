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

class CatalogueFiler {
 public:
  enum class Outcome { New, Duplicate };

  // reference: data.mdb; tracks: quarnel.mdb; work: the format's work file.
  CatalogueFiler(const Database& reference, const Database& tracks, const Database& work,
                 catalogue::Format format, int currentYear);
  ~CatalogueFiler();
  CatalogueFiler(const CatalogueFiler&) = delete;
  CatalogueFiler& operator=(const CatalogueFiler&) = delete;

  // Empties the format's two work lists (inside the caller's transaction).
  void clearLists();
  // Files one catalogue row (its columns named as the catalogue names them).
  Outcome file(const Row& catalogueRow);

  // Performers added so far, in the order met, not yet written.
  const QStringList& pendingPerformers() const { return added_; }
  // Writes the added performers to Uitvoerder in one transaction; a name that
  // another program listed meanwhile is left as it is.
  void writePerformers();
  // Ends the read snapshot of the look-ups (before the caller yields for long).
  void closeSnapshot();

 private:
  void openSnapshot();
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
  int snapshotRows_ = 0;  // rows looked up in the open snapshot
  QSet<QString> addedFolded_;
  QStringList added_;
};
