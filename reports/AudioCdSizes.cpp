#include "reports/AudioCdSizes.h"

#include <QLocale>
#include <algorithm>

namespace audiocd {

QString sizeText(qint64 bytes) {
  // Thousandths of a MB in whole numbers, so that 0.0625 MB is exactly a half
  // and rounds up to 0.063, where printf's binary rounding gives 0.062.
  const bool negative = bytes < 0;
  const qint64 magnitude = negative ? -bytes : bytes;
  const qint64 thousandths = (magnitude * 2000 + kMegabyte) / (2 * kMegabyte);
  const QString fraction = QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
  return (negative && thousandths > 0 ? QStringLiteral("-") : QString()) + QString::number(thousandths / 1000) +
         QLocale().decimalPoint() + fraction + QStringLiteral(" MB");
}

double barWidth(qint64 bytes, double outlineWidth, double barLeft) {
  const double width = outlineWidth * (static_cast<double>(bytes) / kMegabyte) / kOutlineMegabytes;
  return std::clamp(width, 0.0, std::max(0.0, outlineWidth - barLeft));
}

}  // namespace audiocd
