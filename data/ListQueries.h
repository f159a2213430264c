#pragma once
// The track list's query: the type filter, the header sort with its
// alternating direction, the quick search, and the marking of every track of a
// query. The list, the editor, the search, the batch and printing hand these
// Query objects to each other.
#include "core/Database.h"
#include "core/Query.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace listquery {

constexpr int kTypeCount = 4;  // 0 all, 1 classics, 2 hits, 3 keep-tracks

// "ALLES", "CLASSICS", "HITS", "BEWAAR-TRACKS"; empty outside 0..3.
QString typeDisplay(int type);
// The stored category code of a type value ("NORM", "HITS", "SAFE"); empty for 0.
QString typeCode(int type);

// Every track of the type, without a sort.
Query baseQuery(int type);

// The list as it opens: every track, sorted by performer.
Query initialRecordSource();
// The list's query after a type change with an empty search box.
Query typeRecordSource(int type);

// A typed text without its leading and trailing blanks (spaces only).
QString trimBlanks(const QString& s);

enum class SearchColumn { Performer, Title };

// The quick search: the tracks of the type whose performer (or title) starts
// with the text, blanks around the text ignored, the user's wildcards kept.
// Without a sort; see quickSearchOrder().
Query quickSearch(int type, SearchColumn column, const QString& typed);
QString quickSearchOrder(SearchColumn column);

// Sort clause of a grid column (1..16) in one direction; empty for the others.
QString sortClause(int column, bool descending);
// The next header sort is descending unless the current sort ends in "ESC".
bool nextSortDescending(const Query& recordSource);
// The record source after a click on the header of column (0..17): the list
// query with that column's clause, or the current record source unchanged for
// a column without a clause.
Query headerSort(const Query& current, const Query& listQuery, int column);

// The order used to page through a record source: its sort with its tie rule
// (data/ListOrder), so that every page boundary is exact.
QString pagingOrder(const Query& recordSource);

// Every marked track, without a sort.
Query markedQuery();

// Whether the query's rows or their order depend on the marks (Marker).
bool readsMarks(const Query& q);

// Sets Marker of every track of the query in one statement, writing only the
// marks that change; returns how many changed.
int markAll(const Database& db, const Query& q, bool mark);

// Sets Marker of each of these tracks (the rows a list holds) in their
// order, writing only the marks that change; a track gone since is passed
// by. A row the database refuses ends the walk there with its error: the
// rows before it keep their new mark, the others their old one. Returns how
// many changed.
int markTracks(const Database& db, const QVector<qint64>& ids, bool mark);

// The sound-file paths of the marked tracks among these (the list's rows),
// in their order, at most `limit`.
QStringList markedPaths(const Database& db, const QVector<qint64>& ids, int limit);

}  // namespace listquery
