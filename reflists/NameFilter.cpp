#include "reflists/NameFilter.h"

#include "core/TextOrder.h"

namespace namefilter {
namespace {

constexpr QChar kEscape = QLatin1Char(textorder::kLikeEscape);

// The typed text as the start of a LIKE pattern: its own wildcards escaped.
QString literalPattern(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape) out += kEscape;
    out += c;
  }
  return out + QLatin1Char('%');
}

}  // namespace

QString trimBlanks(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

Query startsWith(const QString& table, const QString& column, const QString& typed) {
  const QString text = trimBlanks(typed);
  const QString col = QLatin1Char('[') + column + QLatin1Char(']');
  Query q{table, {}, {}, {}};
  // The range on the start lets the name's index (in the same text order)
  // find the rows: the largest code point sorts after every character a name
  // can go on with. The pattern, in the program's LIKE, decides.
  if (!text.isEmpty())
    q.andWhere(QStringLiteral("%1 >= ? AND %1 < ?").arg(col), {text, text + QString::fromUcs4(U"\U0010FFFF", 1)});
  q.andLike(column, literalPattern(text));
  return q;
}

}  // namespace namefilter
