#pragma once
// The codes and rules of a track row that every writer and reader shares.
#include <QString>
#include <QStringList>
#include <optional>

namespace track {

// Track category (`Type`): code, display name and list index.
struct Category {
  const char* code;     // "HITS", "NORM", "SAFE"
  const char* display;  // "Hits", "Classics", "Bewaartracks"
};
const Category* categories();  // three entries, in list order
constexpr int kCategoryCount = 3;
QString categoryCode(int listIndex);      // empty for an index out of range
QString categoryDisplay(int listIndex);
// List index of a stored `Type` (compared upper-cased), or -1 when it is none of them.
int categoryIndex(const QString& storedType);
QStringList categoryDisplayNames();

// Year category (`Jaarcat`): 50 up to 1959, 60..90 for the decades of 1960-1999,
// 0, 10, 20 for 2000-2029; none from 2030 on.
std::optional<int> yearCategory(qint64 year);

// Mood (`Mood`): list index is the code; -1 when nothing is chosen.
QStringList moodNames();
// Capacity (`hoedanigheidSABUMA`): list index is the code; -1 when nothing is chosen.
QStringList capacityNames();
// Music category letters (`CategorieMuziekSABUMA`), in list order; a new track starts with "M".
QStringList musicCategories();
constexpr int kMaxScore = 10;

// Cue points are milliseconds; `Outtro` and `OuttroMix` count back from the end.
inline qint64 fromEnd(qint64 lengthMs, qint64 positionMs) { return lengthMs - positionMs; }
inline qint64 positionOfEndPoint(qint64 lengthMs, qint64 storedMs) { return lengthMs - storedMs; }
constexpr qint64 kMaxCuePoint = 999999;

// Length columns: whole minutes and the seconds beyond them, cut to whole seconds.
struct Length {
  qint64 minutes = 0;
  qint64 seconds = 0;
};
inline Length lengthOf(qint64 ms) { return {ms / 60000, (ms / 1000) % 60}; }

}  // namespace track
