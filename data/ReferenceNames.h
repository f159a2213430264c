#pragma once
// Adding a name to a reference list of data.mdb only when the list lacks it:
// the look-up compares as the list's unique index does (without regard to
// case, accented letters included), so "guns n' roses" finds "GUNS N' ROSES".
// Used wherever a track brings a performer or genre of its own (the editor's
// tag reading, the imports).
#include "platform/Database.h"

#include <QString>

namespace refnames {

enum class List { Performers, Genres, Languages, Tempos, Voices };

// The table and its name column: Uitvoerder.Uitvoerder, Genres.Genre, ...
QString tableOf(List list);
QString columnOf(List list);

// True when the list holds a name equal to `name` without regard to case.
bool isListed(const Database& reference, List list, const QString& name);

// Adds `name`, exactly as given, unless it is empty or the list holds it
// already in any letter case (also when another program adds it meanwhile).
// True when a row was added. Other database errors go to the caller.
bool addUnlessListed(const Database& reference, List list, const QString& name);

}  // namespace refnames
