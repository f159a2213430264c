#pragma once
// The print database temp/print.mdb: a copy of the rows the track list shows,
// which the printed lists read. It is made anew from its empty template
// temp/cleanprint.mdb each time the print window loads; the program never
// writes the template.
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

namespace printdb {

QString printPath();     // <program folder>/temp/print.mdb
QString templatePath();  // <program folder>/temp/cleanprint.mdb

// Makes the print database anew: the old file and what SQLite keeps beside it
// (write-ahead log, its index, a journal) removed, a link removed and never
// followed, a folder left alone; then the template copied to a temporary name
// in temp/ and renamed into place, so that no stale log meets the fresh copy.
// Each step is tried even when one before it failed; none reports anything.
void reset();

// The track list's rows, as the list shows them: their ids in the list's
// order, as the list holds them (never its query run again, which would
// find a track another station added since).
struct ListRows {
  QString trackDatabase;  // the list's database file
  QVector<qint64> ids;
};

// Empties the print table and fills it with the list's rows in the list's
// order, in one transaction, the track database attached read only. The
// track database is read in short reads, each a statement of its own, into a
// copy aside: the list's ids first, then its rows a batch at a time (other
// stations share the file, and on a network folder a read holds their
// commits off while it lasts); the print table's transaction reads only that
// copy. A row deleted since the list read it is left out. Copies the print
// columns the print table holds (any case); one it lacks is left out. Returns the number of rows copied. Throws DbError, with
// the print table as it was, when the print database cannot be opened, lacks
// Audio, or the list cannot be read or copied, and when *stop is set meanwhile.
int copyList(const QString& printDatabase, const ListRows& list, const std::atomic_bool* stop = nullptr);

// Tests: called on the copy's thread after each read of the track database
// and inside the print table's transaction, each time with no read of the
// track database open; nullptr for none.
void setBetweenReadsWatcherForTests(std::function<void()> watcher);

}  // namespace printdb
