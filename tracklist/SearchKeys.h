#pragma once
// The rule of the search window: up to four key rows, each naming one track
// attribute and a value, become one query on the list's type filter. Every
// value is bound; performer and title match as the quick search does (the
// start of the text, the user's wildcards kept).
#include "core/Query.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <optional>
#include <variant>

namespace searchkeys {

// The keys, in the order of the key list (its positions 0-9).
enum class Key { None = -1, Performer, Title, Year, Tempo, Language, Genre, Mood, Voice, Score, ImportDate };
QStringList keyNames();  // "Uitvoerder", "Titel", ... "ImportDatum"

// The comparison lists of the year and the import date: "=", "<>", ">", "<".
QStringList operatorNames();

// One row of the window as the user left it.
struct KeyRow {
  Key key = Key::None;
  QString performer;            // as typed
  QString title;
  int yearOperator = 0;         // position in operatorNames()
  QString year;                 // as typed
  int secondYearOperator = -1;  // -1: none chosen
  QString secondYear;
  QString tempo;                // the lists' texts as they stand
  QString language;
  QString genre;
  std::optional<int> mood;      // the chosen item's code; nothing when the text is no item
  std::optional<qint64> voice;  // the chosen voice's id
  std::optional<int> score;
  int dateOperator = 0;
  QDate date;
};
using KeyRows = std::array<KeyRow, 4>;

// The control a failed check puts the focus on.
enum class Field { Performer, Title, Year, SecondYear, Tempo, Language, Genre, Mood, Voice, Score };

struct Refusal {
  int row = 0;  // 0-3
  Field field = Field::Performer;
  QString message;
};

// The query of the rows on the type filter's tracks, unsorted, or the first
// failing check in row order. No key at all: every track of the type.
std::variant<Query, Refusal> build(const KeyRows& rows, int typeValue);

// A year as the boxes take it: a whole number from -32768 to 32767, blanks
// around it allowed; nothing otherwise.
std::optional<int> yearOf(const QString& typed);

}  // namespace searchkeys
