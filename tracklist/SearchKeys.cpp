/*
 * Turns the search window's four key rows into one Query on the type's base query, ANDing one
 * bound condition per chosen key in row order, or stops at the first row whose value fails its
 * check. The year and import-date conditions take their operator from the shared list by position.
 */
#include "tracklist/SearchKeys.h"

#include "data/ListQueries.h"

#include <QRegularExpression>

namespace searchkeys {
namespace {

// A first year below this is refused; a second year is only added when above it, so the boxes'
// starting 0 leaves the range open.
constexpr int kFirstYear = 1800;
const char* const kOperators[] = {"=", "<>", ">", "<"};

const QString kYearMessage = QStringLiteral("Geef een geldig jaartal in (vanaf 1800)");

// The operator text of a fixed list position; the query never holds anything
// but these four.
QString operatorAt(int index) { return QString::fromLatin1(kOperators[index >= 0 && index < 4 ? index : 0]); }

// The quick search's condition on one column, added to q.
void addStartsWith(Query& q, listquery::SearchColumn column, const QString& typed) {
  const Query match = listquery::quickSearch(0, column, typed);
  q.andWhere(match.where, match.binds);
}

// Stored import times are ISO texts: a day's rows lie from its date up to the next day's.
QString dayStart(const QDate& d) { return d.toString(Qt::ISODate); }

// Operator positions: 0 keeps the day's rows, from its date up to the next day's; 1 the rows
// outside that day; 2 those from the next day on; 3 those before the day; any other value takes
// 0's rule.
void addImportDate(Query& q, int op, const QDate& day) {
  const QString from = dayStart(day), to = dayStart(day.addDays(1));
  switch (op) {
    case 1: q.andWhere(QStringLiteral("[import] < ? OR [import] >= ?"), {from, to}); break;
    case 2: q.andWhere(QStringLiteral("[import] >= ?"), {to}); break;
    case 3: q.andWhere(QStringLiteral("[import] < ?"), {from}); break;
    default: q.andWhere(QStringLiteral("[import] >= ? AND [import] < ?"), {from, to}); break;
  }
}

}  // namespace

QStringList keyNames() {
  return {"Uitvoerder", "Titel", "Jaartal", "Tempo", "Taal", "Genre", "Stemming", "Stem", "Score", "ImportDatum"};
}

QStringList operatorNames() {
  QStringList out;
  for (const char* op : kOperators) out << QString::fromLatin1(op);
  return out;
}

// The pattern takes an optional sign and digits between spaces, so " +1999 " gives 1999 and "19
// 99" or "1e3" nothing; a number too long for qlonglong fails toLongLong, and one outside the
// 16-bit range is refused.
std::optional<int> yearOf(const QString& typed) {
  static const QRegularExpression whole(QStringLiteral("^ *([+-]?[0-9]+) *$"));
  const auto m = whole.match(typed);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong v = m.captured(1).toLongLong(&ok);
  if (!ok || v < -32768 || v > 32767) return std::nullopt;
  return static_cast<int>(v);
}

std::variant<Query, Refusal> build(const KeyRows& rows, int typeValue) {
  Query q = listquery::baseQuery(typeValue);
  // Rows with Key::None are skipped, so four empty rows give the base query alone.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const KeyRow& r = rows[i];
    auto refuse = [i](Field f, const char* text) { return Refusal{i, f, QString::fromUtf8(text)}; };
    switch (r.key) {
      case Key::None: break;
      case Key::Performer:
        if (r.performer.isEmpty()) return refuse(Field::Performer, "Geef een uitvoerder, of een deel van de naam in");
        addStartsWith(q, listquery::SearchColumn::Performer, r.performer);
        break;
      case Key::Title:
        if (r.title.isEmpty()) return refuse(Field::Title, "Geef een titel, of een deel van de titel in");
        addStartsWith(q, listquery::SearchColumn::Title, r.title);
        break;
      case Key::Year: {
        const std::optional<int> first = yearOf(r.year);
        if (!first || *first < kFirstYear) return Refusal{i, Field::Year, kYearMessage};
        q.andWhere(QStringLiteral("[Jaartal] %1 ?").arg(operatorAt(r.yearOperator)), {*first});
        // No second operator chosen: the first year's condition stands alone.
        if (r.secondYearOperator < 0) break;
        const std::optional<int> second = yearOf(r.secondYear);
        if (!second) return Refusal{i, Field::SecondYear, kYearMessage};
        // A second year must parse, but at 1800 or below it adds no condition.
        if (*second > kFirstYear)
          q.andWhere(QStringLiteral("[Jaartal] %1 ?").arg(operatorAt(r.secondYearOperator)), {*second});
        break;
      }
      case Key::Tempo:
        // Emptiness is checked on the text as it stands; the bound value is that text after
        // trimBlanks.
        if (r.tempo.isEmpty()) return refuse(Field::Tempo, "Selecteer een tempo");
        q.andWhere(QStringLiteral("[Tempo] = ?"), {listquery::trimBlanks(r.tempo)});
        break;
      case Key::Language:
        if (r.language.isEmpty()) return refuse(Field::Language, "Selecteer een taal");
        q.andWhere(QStringLiteral("[Taal] = ?"), {listquery::trimBlanks(r.language)});
        break;
      case Key::Genre:
        if (r.genre.isEmpty()) return refuse(Field::Genre, "Selecteer een genre");
        q.andWhere(QStringLiteral("[Genre] = ?"), {listquery::trimBlanks(r.genre)});
        break;
      case Key::Mood:
        // Mood, voice and score only need an item chosen; its code or id is what gets bound.
        if (!r.mood) return refuse(Field::Mood, "Selecteer een stemming");
        q.andWhere(QStringLiteral("[Mood] = ?"), {*r.mood});
        break;
      case Key::Voice:
        if (!r.voice) return refuse(Field::Voice, "Selecteer een stem");
        q.andWhere(QStringLiteral("[Stem] = ?"), {*r.voice});
        break;
      case Key::Score:
        if (!r.score) return refuse(Field::Score, "Selecteer een score");
        q.andWhere(QStringLiteral("[Score] = ?"), {*r.score});
        break;
      // The import date is never refused.
      case Key::ImportDate: addImportDate(q, r.dateOperator, r.date); break;
    }
  }
  return q;
}

}  // namespace searchkeys
