#include "data/ReferenceNames.h"

#include "core/Row.h"

namespace refnames {

QString tableOf(List list) {
  switch (list) {
    case List::Performers: return QStringLiteral("Uitvoerder");
    case List::Genres: return QStringLiteral("Genres");
    case List::Languages: return QStringLiteral("Talen");
    case List::Tempos: return QStringLiteral("Tempos");
    case List::Voices: return QStringLiteral("Stemmen");
    case List::Fades: return QStringLiteral("Fades");
  }
  return {};
}

QString columnOf(List list) {
  switch (list) {
    case List::Performers: return QStringLiteral("Uitvoerder");
    case List::Genres: return QStringLiteral("Genre");
    case List::Languages: return QStringLiteral("Taal");
    case List::Tempos: return QStringLiteral("Tempo");
    case List::Voices: return QStringLiteral("Stem");
    case List::Fades: return QStringLiteral("Desc");
  }
  return {};
}

QVector<Entry> inNameOrder(const Database& reference, List list) {
  // The collation named here is the one the name column and its index are
  // declared with; named, the order does not hang on that declaration.
  const QString sql = QStringLiteral("SELECT [id], [%1] FROM [%2] ORDER BY [%1] COLLATE QUARNEL_NOCASE, [id]")
                          .arg(columnOf(list), tableOf(list));
  QVector<Entry> entries;
  for (const Row& r : reference.rows(sql)) {
    const QVariant name = r.at(1);
    const bool isNull = !name.isValid() || name.isNull();
    entries.append({r.at(0).toLongLong(), isNull ? QString() : name.toString(), isNull});
  }
  return entries;
}

bool isListed(const Database& reference, List list, const QString& name) {
  // `=` on the name column compares by the column's own case-blind order,
  // which its unique index uses too.
  const QString sql = QStringLiteral("SELECT 1 FROM [%1] WHERE [%2] = ? LIMIT 1").arg(tableOf(list), columnOf(list));
  return reference.scalar(sql, {name}).isValid();
}

bool addUnlessListed(const Database& reference, List list, const QString& name) {
  if (name.isEmpty() || isListed(reference, list, name)) return false;
  try {
    reference.insert(tableOf(list), Row{{columnOf(list), name}});
  } catch (const DbError& e) {
    if (e.kind() == DbErrorKind::Duplicate) return false;  // added elsewhere since the look-up
    throw;
  }
  return true;
}

}  // namespace refnames
