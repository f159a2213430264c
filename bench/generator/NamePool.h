#pragma once
// The names a generated catalogue is made of: performers (a few thousand,
// unique without regard to case, some accented, some starting with a digit or
// an apostrophe), song titles, composers and the small reference lists.
#include "bench/generator/Random.h"

#include <QString>
#include <QStringList>

namespace benchgen {

// `count` performer names, upper-cased as the editor stores them, no two equal
// without regard to case. The same seed gives the same list.
QStringList performerPool(int count, std::uint64_t seed);

// A title of one to four words, upper-cased.
QString randomTitle(Random& rnd);

// A composer in the form "Firstname Lastname".
QString randomComposer(Random& rnd);

// The reference lists a track's text columns are taken from.
QStringList languages();  // Talen
QStringList tempos();     // Tempos
QStringList genres();     // Genres
QStringList voices();     // Stemmen
struct FadeType {
  const char* name;
  int fadeTime;  // milliseconds
  int fadeLog;   // -1/0
};
const QVector<FadeType>& fadeTypes();  // Fades

}  // namespace benchgen
