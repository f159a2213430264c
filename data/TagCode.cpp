#include "data/TagCode.h"

namespace tagcode {

QChar letterFor(const QString& performer) {
  if (performer.isEmpty()) return QLatin1Char('_');
  const QChar c = performer.at(0);
  if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QChar(c.unicode() - 32);
  if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return c;
  return QLatin1Char('_');
}

TagCodeGiver::TagCodeGiver(const Database& tagDb)
    : highest_(tagDb.prepare(
          QStringLiteral("SELECT TagNum FROM Tracks WHERE TagAlfa = ? ORDER BY TagNum DESC LIMIT 1"))),
      add_(tagDb.prepare(QStringLiteral("INSERT INTO Tracks (TagAlfa, TagNum) VALUES (?, ?)"))) {}

QString TagCodeGiver::give(const QString& performer) const {
  // Read again for every code, so that a code given a moment before counts.
  const QString letter(letterFor(performer));
  const QVariant highest = highest_.scalar({letter});
  const qint64 number = (highest.isValid() && !highest.isNull()) ? highest.toLongLong() + 1 : 1;
  add_.exec({letter, number});
  return QStringLiteral("T") + letter + QString::number(number);
}

QString giveTagCode(const Database& tagDb, const QString& performer) {
  // Look-up and record as one: another work station giving a code of the
  // same letter meanwhile waits for it, and never gets the same number.
  QString code;
  tagDb.transaction([&] { code = TagCodeGiver(tagDb).give(performer); });
  return code;
}

}  // namespace tagcode
