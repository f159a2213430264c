#include "data/TagCode.h"

namespace tagcode {

QChar letterFor(const QString& performer) {
  if (performer.isEmpty()) return QLatin1Char('_');
  const QChar c = performer.at(0);
  if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QChar(c.unicode() - 32);
  if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return c;
  return QLatin1Char('_');
}

QString giveTagCode(const Database& tagDb, const QString& performer) {
  const QString letter(letterFor(performer));
  QVariant highest = tagDb.scalar(
      QStringLiteral("SELECT TagNum FROM Tracks WHERE TagAlfa = ? ORDER BY TagNum DESC LIMIT 1"), {letter});
  const qint64 number = (highest.isValid() && !highest.isNull()) ? highest.toLongLong() + 1 : 1;
  tagDb.insert(QStringLiteral("Tracks"), {{"TagAlfa", letter}, {"TagNum", number}});
  return QStringLiteral("T") + letter + QString::number(number);
}

}  // namespace tagcode
