/*
 * Turns the editor's number texts into range-checked values and formats numbers for display; each
 * parser trims the text, reads it wide, checks the range and only then narrows.
 */
#include "data/TextNumbers.h"

#include "core/DisplayText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace textnum {
namespace {

// Empty text, a fraction or a value beyond 64 bits gives nothing; " 12 " gives 12.
std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString shortestFloat(float f) {
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same float:
  // 0.1f gives "0.1", not 0.100000001490116.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

}  // namespace

std::optional<qint16> toInt16(const QString& text) {
  auto n = wholeNumber(text);
  // Checked before the cast: "40000" gives nothing, not a wrapped value.
  if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max()) return std::nullopt;
  return static_cast<qint16>(*n);
}

std::optional<qint32> toInt32(const QString& text) {
  auto n = wholeNumber(text);
  if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max()) return std::nullopt;
  return static_cast<qint32>(*n);
}

std::optional<double> toSingle(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return shortestFloat(static_cast<float>(d)).toDouble();
}

std::optional<qint64> typedWhole(const QString& text, qint64 min, qint64 max) {
  bool ok = false;
  const double d = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  const double whole = std::nearbyint(d);  // the default rounding gives halves to even
  if (whole < static_cast<double>(min) || whole > static_cast<double>(max)) return std::nullopt;
  return static_cast<qint64>(whole);
}

QString bpmText(float bpm) {
  // Width 6 with zero padding: 98.5 gives "098.50" and 120 gives "120.00"; wider values keep all
  // their digits.
  QString s = QString::asprintf("%06.2f", static_cast<double>(bpm));
  s.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return s;
}

QString singleText(double value) { return display::single(value); }

}  // namespace textnum
