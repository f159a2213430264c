// The wildcard mapping of the list's quick search: any text typed becomes a
// LIKE pattern (with character lists when it has them), a GLOB for its digits
// and a range on its literal start; bound into SQLite with the program's text
// order, the three together must take exactly the texts that the old Access
// LIKE takes. Two properties:
// - a typed text (the input without its NULs) without a character list is
//   taken by its own pattern (with a digit where it has '#');
// - an input "pattern NUL text" also gives the answer of a plain reference matcher
//   of its own, written from the Access rules. Its characters are first
//   brought into a small alphabet of letters with and without accents,
//   digits and every character that means something in a pattern, so that
//   lists, ranges and case meet often.
#include "FuzzSupport.h"
#include "data/JetPattern.h"
#include "core/CaseFold.h"
#include "core/TextOrder.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <sqlite3.h>

#include <vector>

namespace {

sqlite3_stmt* statement() {
  static sqlite3_stmt* stmt = [] {
    sqlite3* db = nullptr;
    fuzz::require(sqlite3_open(":memory:", &db) == SQLITE_OK, "database opens");
    fuzz::require(textorder::registerFunctions(db) == SQLITE_OK, "text order registered");
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "SELECT CASE WHEN ?7 THEN quarnel_like_lists(?1, ?2, ?6) ELSE quarnel_like(?1, ?2, ?6) END, "
        "?3 = '' OR ?2 GLOB ?3, "
        "?4 = '' OR (?2 COLLATE QUARNEL_NOCASE >= ?4 AND ?2 COLLATE QUARNEL_NOCASE < ?5)";
    fuzz::require(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, "statement prepares");
    return s;
  }();
  return stmt;
}

void bind(sqlite3_stmt* s, int at, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(s, at, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

struct Answer {
  bool like, glob, range;
};

Answer ask(const jetpattern::SqlPattern& p, const QString& text, const QString& typed) {
  sqlite3_stmt* s = statement();
  sqlite3_reset(s);
  bind(s, 1, p.like);
  bind(s, 2, text);
  bind(s, 3, p.glob);
  bind(s, 4, p.prefix);
  bind(s, 5, jetpattern::upperBound(p.prefix));
  bind(s, 6, QString(jetpattern::kEscape));
  sqlite3_bind_int(s, 7, p.lists ? 1 : 0);
  fuzz::require(sqlite3_step(s) == SQLITE_ROW, "the statement runs", typed);
  return {sqlite3_column_int(s, 0) == 1, sqlite3_column_int(s, 1) == 1, sqlite3_column_int(s, 2) == 1};
}

// --- The reference: the Access rules, one character at a time -------------

// A text's characters: each code point, with the accents written after it.
QStringList charactersOf(const QString& text) {
  QStringList out;
  const QList<uint> cps = text.toUcs4();
  for (uint cp : cps) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    if (QChar::combiningClass(char32_t(cp)) != 0 && !out.isEmpty()) out.last() += one;
    else out << one;
  }
  return out;
}

struct Step {
  enum Kind { AnyRun, AnyOne, Digit, Literal, List } kind;
  QString literal;
  QList<QPair<QString, QString>> ranges;  // from, to (both included)
  bool negated = false;
};

std::vector<Step> stepsOf(const QString& pattern) {
  std::vector<Step> steps;
  const QStringList chars = charactersOf(pattern);
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString& c = chars[i];
    if (c == "*") steps.push_back({Step::AnyRun, {}, {}});
    else if (c == "?") steps.push_back({Step::AnyOne, {}, {}});
    else if (c == "#") steps.push_back({Step::Digit, {}, {}});
    else if (c == "[" && chars.indexOf("]", i + 1) > i) {
      const qsizetype close = chars.indexOf("]", i + 1);
      QStringList members = chars.mid(i + 1, close - i - 1);
      i = close;
      if (members.isEmpty()) continue;  // "[]": nothing
      Step list{Step::List, {}, {}};
      if (members.first() == "!") {
        list.negated = true;
        members.removeFirst();
      }
      for (qsizetype k = 0; k < members.size(); ++k) {
        if (k + 2 < members.size() && members[k + 1] == "-") {
          list.ranges.append({members[k], members[k + 2]});
          k += 2;
        } else {
          list.ranges.append({members[k], members[k]});
        }
      }
      steps.push_back(list);
    } else {
      steps.push_back({Step::Literal, c, {}});
    }
  }
  return steps;
}

bool takes(const Step& step, const QString& c) {
  switch (step.kind) {
    case Step::AnyOne: return true;
    case Step::Digit: return c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9');
    case Step::Literal: return casefold::equal(step.literal, c);
    case Step::List: {
      bool in = false;
      for (const auto& r : step.ranges) in = in || (casefold::compare(r.first, c) <= 0 && casefold::compare(c, r.second) <= 0);
      return in != step.negated;
    }
    case Step::AnyRun: break;
  }
  return false;
}

bool referenceMatch(const QString& pattern, const QString& text) {
  const std::vector<Step> steps = stepsOf(pattern);
  const QStringList chars = charactersOf(text);
  const size_t ns = steps.size(), nc = static_cast<size_t>(chars.size());
  // at[s][c]: steps from s on take the characters from c on.
  std::vector<std::vector<char>> at(ns + 1, std::vector<char>(nc + 1, 0));
  at[ns][nc] = 1;
  for (size_t s = ns; s-- > 0;) {
    for (size_t c = nc + 1; c-- > 0;) {
      if (steps[s].kind == Step::AnyRun) at[s][c] = at[s + 1][c] || (c < nc && at[s][c + 1]);
      else at[s][c] = c < nc && takes(steps[s], chars[static_cast<qsizetype>(c)]) && at[s + 1][c + 1];
    }
  }
  return at[0][0];
}

// Every character brought into the alphabet (letters with and without
// accents in both cases, digits, a blank and every pattern character).
QString inAlphabet(const QString& text) {
  static const QList<uint> alphabet =
      QString::fromUtf8("abBeEzZoO17 []!-*?#%_\\\xC3\xA9\xC3\x89\xC3\xB8\xC3\x98").toUcs4();
  QList<uint> cps = text.toUcs4();
  for (uint& cp : cps) {
    if (!alphabet.contains(cp)) cp = alphabet[static_cast<qsizetype>(cp % alphabet.size())];
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
}

// Whether a '[' has a ']' after it: a list, or "[]" that stands for nothing.
bool holdsBrackets(const QString& typed) {
  const qsizetype open = typed.indexOf(QLatin1Char('['));
  return open >= 0 && typed.indexOf(QLatin1Char(']'), open + 1) > open;
}

// Whether the text holds a list with something in it.
bool holdsList(const QString& typed) {
  for (qsizetype open = typed.indexOf(QLatin1Char('[')); open >= 0;) {
    const qsizetype close = typed.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) return false;
    if (close > open + 1) return true;
    open = typed.indexOf(QLatin1Char('['), close + 1);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // longer than anything typed in a search box
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype nul = bytes.indexOf('\0');

  {
    QString typed = QString::fromUtf8(bytes);
    // No one types a NUL into the search box, and SQLite's GLOB ends a text there.
    typed.remove(QChar(0));
    const jetpattern::SqlPattern p = jetpattern::toSql(typed);
    fuzz::require(typed.startsWith(p.prefix), "the literal start is the text's start", typed);
    fuzz::require(p.lists == holdsList(typed), "lists only where the text holds one", typed);
    if (!holdsBrackets(typed)) {  // a list takes other text than its own
      QString itself = typed;
      itself.replace(QLatin1Char('#'), QLatin1Char('7'));
      const Answer a = ask(p, itself, typed);
      fuzz::require(a.like, "the LIKE takes the text", typed);
      fuzz::require(a.glob, "the GLOB takes the text", typed);
      fuzz::require(a.range, "the range holds the text", typed);
    }
  }
  if (nul < 0) return 0;

  // "pattern NUL text", short as typed patterns and stored names are.
  const QString pattern = inAlphabet(QString::fromUtf8(bytes.left(nul)));
  const QString text = inAlphabet(QString::fromUtf8(bytes.mid(nul + 1)));  // a NUL becomes a letter too
  if (pattern.size() > 40 || text.size() > 40) return 0;
  const jetpattern::SqlPattern p = jetpattern::toSql(pattern);
  const Answer a = ask(p, text, pattern + QStringLiteral(" / ") + text);
  const bool program = a.like && a.glob && a.range;
  fuzz::require(program == referenceMatch(pattern, text), "the program and the reference agree",
                pattern + QStringLiteral(" / ") + text + (program ? QStringLiteral(": program takes it")
                                                                  : QStringLiteral(": program leaves it")));
  return 0;
}
