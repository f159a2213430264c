#pragma once
// The reference lists of data.mdb: which table and name column each is, the
// names in the order every window offers them, and adding a name only when
// the list lacks it. The look-up compares as the list's unique index does
// (without regard to case, accented letters included), so "guns n' roses"
// finds "GUNS N' ROSES". Adding is used wherever a track brings a performer
// or genre of its own (the editor's tag reading, the imports).
#include "core/Database.h"

#include <QString>
#include <QVector>

namespace refnames {

enum class List { Performers, Genres, Languages, Tempos, Voices, Fades };

// The table and its name column: Uitvoerder.Uitvoerder, Genres.Genre, ...
QString tableOf(List list);
QString columnOf(List list);

// One entry of a list: its id and its name (empty when the name is NULL).
struct Entry {
  qint64 id = 0;
  QString name;
  bool nameIsNull = false;
};

// Every entry of the list in name order: the name column's case-blind order
// (the one its unique index keeps), a NULL name first, equal names by id.
QVector<Entry> inNameOrder(const Database& reference, List list);

// True when the list holds a name equal to `name` without regard to case.
bool isListed(const Database& reference, List list, const QString& name);

// Adds `name`, exactly as given, unless it is empty or the list holds it
// already in any letter case (also when another program adds it meanwhile).
// True when a row was added. Other database errors go to the caller.
bool addUnlessListed(const Database& reference, List list, const QString& name);

}  // namespace refnames
