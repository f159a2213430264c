/*
 * Formats stored values for display: text() shows doubles as integers or through single(), and
 * date() tries ISO and then a space-separated form, falling back to the raw text.
 */
#include "core/DisplayText.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>

namespace display {

QString single(double value) {
  char buf[64];
  // Narrowing to float first, then using to_chars without a precision, gives the shortest float
  // form, so a stored 120.1 shows as 120.1 instead of its longer double digits.
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
  QString s = QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
  s.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return s;
}

QString date(const QVariant& value) {
  QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODate);
  if (!t.isValid()) t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!t.isValid()) return value.toString();
  const QLocale l;
  QString s = l.toString(t.date(), QLocale::ShortFormat);
  if (t.time() != QTime(0, 0)) s += QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
  return s;
}

QString text(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // A double that survives the round trip through qint64, such as 128.0, shows as 128 with no
      // decimal point.
      if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
      return single(d);
    }
    default: return value.toString();
  }
}

}  // namespace display
