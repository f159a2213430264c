/*
 * Parses a sort clause into an Order: each comma-separated part that is one column, bracketed or
 * not, with an optional ASC or DESC, becomes a Term, and the tie rule follows; any other part
 * makes the whole clause stay as typed, with [id] appended.
 */
#include "data/ListOrder.h"

#include <QRegularExpression>
#include <QStringList>

namespace listorder {
namespace {

bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString termSql(const Term& t) {
  return QLatin1Char('[') + t.column + QLatin1Char(']') + (t.descending ? QStringLiteral(" DESC") : QString());
}

}  // namespace

bool Order::uses(const QString& column) const {
  // Without terms only a case-blind substring test of the text remains, so a column named inside a
  // longer name also counts.
  if (!plain()) return sql.contains(column, Qt::CaseInsensitive);
  for (const Term& t : terms)
    if (t.column.compare(column, Qt::CaseInsensitive) == 0) return true;
  return false;
}

Order of(const QString& orderBy) {
  static const QRegularExpression term(QStringLiteral("^\\s*\\[?([A-Za-z0-9_\\-]+)\\]?(?:\\s+(ASC|DESC))?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QString text = orderBy.trimmed();
  // Ties go in the direction of the clause's last word, as the sort reads.
  const bool lastDescending = text.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
  Order o;
  bool keyed = false;
  // For example, "[lengtemin],[lengtesec] ASC" gives two ascending terms, then [id] ascending, so
  // sql becomes "[lengtemin], [lengtesec], [id]".
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const auto m = term.match(part);
    if (!m.hasMatch()) {
      // An expression: its text stands, the key breaks its ties.
      o.terms.clear();
      o.sql = text + QStringLiteral(", [id]") + (lastDescending ? QStringLiteral(" DESC") : QString());
      return o;
    }
    o.terms.append({m.captured(1), same(m.captured(2), "DESC")});
    if (same(m.captured(1), "id")) {
      keyed = true;  // unique: nothing after it counts
      break;
    }
  }
  if (!keyed) {
    if (o.terms.size() == 1 && same(o.terms[0].column, "type"))
      o.terms.append({QStringLiteral("Artiest"), lastDescending});
    o.terms.append({QStringLiteral("id"), lastDescending});
  }
  QStringList parts;
  for (const Term& t : o.terms) parts << termSql(t);
  o.sql = parts.join(QStringLiteral(", "));
  return o;
}

}  // namespace listorder
