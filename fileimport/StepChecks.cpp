/*
 * Validates the wizard's settings texts and destination, returning the first failure with its
 * text, title and control to focus. digitsValue parses the number boxes as plain decimal digits.
 * checkSettings normalizes the mix text in place, so the caller reads it back after a pass.
 */
#include "fileimport/StepChecks.h"

#include "core/FileUtility.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace audioimport {

std::optional<qint64> digitsValue(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  qsizetype first = 0;  // leading zeros add nothing, however many
  while (first < text.size() - 1 && text.at(first) == QLatin1Char('0')) ++first;
  // At most 18 significant digits, so v * 10 + digit cannot overflow qint64. Nineteen nines are
  // refused.
  if (text.size() - first > 18) return std::nullopt;
  qint64 v = 0;
  for (qsizetype i = first; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A sign, blank or non-ASCII digit makes the whole text fail.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
  }
  return v;
}

std::optional<StepFailure> checkSettings(SettingsTexts& t) {
  if (t.separator.isEmpty())
    return StepFailure{QStringLiteral("Geef een scheidingsteken op voor de bestandsnaam"),
                       QStringLiteral("Scheidingsteken ontbreekt"), QStringLiteral("txtSep")};
  if (t.language.isEmpty())
    return StepFailure{QStringLiteral("Geef een default-Taal op"), QStringLiteral("Taal ontbreekt"),
                       QStringLiteral("cobTaal")};
  if (t.genre.isEmpty())
    return StepFailure{QStringLiteral("Geef een default-Genre op"), QStringLiteral("Genre ontbreekt"),
                       QStringLiteral("cobGenre")};
  if (t.tempo.isEmpty())
    return StepFailure{QStringLiteral("Geef een default-Tempo op"), QStringLiteral("Tempo ontbreekt"),
                       QStringLiteral("cobTempo")};
  const std::optional<qint64> year = digitsValue(t.year);
  // "01977" passes as 1977, while "2021" and "" fail.
  if (!year || *year < 1950 || *year > 2020)
    return StepFailure{QStringLiteral("Geef een jaartal tussen 1950 en 2020 op"), QStringLiteral("Foutief jaartal"),
                       QStringLiteral("txtJaar")};
  if (t.mix.isEmpty()) {
    t.mix = QStringLiteral("0");
  } else {
    const std::optional<qint64> mix = digitsValue(t.mix);
    // 2147483647 passes and 2147483648 fails.
    if (!mix || *mix > std::numeric_limits<qint32>::max())
      return StepFailure{QStringLiteral("Geef een standaard mix in milliseconden op"), QStringLiteral("Foutieve mix"),
                         QStringLiteral("txtMix")};
    t.mix = QString::number(*mix);
  }
  // Hours are only required to be non-empty here.
  if (t.hours.isEmpty())
    return StepFailure{QStringLiteral("Geef het minimum aantal uren tussen 2 tracks op"),
                       QStringLiteral("Uren ontbreken"), QStringLiteral("txtUren")};
  return std::nullopt;
}

std::optional<StepFailure> checkDestination(const QString& destination, const QString& sourceFolder) {
  const QString title = QStringLiteral("Foutmelding");
  const QFileInfo dest(destination);
  // A relative destination is never resolved, so it falls through to the second test. A path that
  // does not exist canonicalizes to empty and so never equals the source.
  const QString destOnDisk = dest.isAbsolute() ? dest.canonicalFilePath() : QString();
  const QString sourceOnDisk = QFileInfo(sourceFolder).canonicalFilePath();
  // Neither destination failure names a control to focus.
  if (!destOnDisk.isEmpty() && destOnDisk == sourceOnDisk)
    return StepFailure{QStringLiteral("Bestemming kan niet hetzelfde zijn als bron !"), title, {}};
  if (!dest.isAbsolute() || !fileutil::folderExists(destination))
    return StepFailure{QStringLiteral("U dient een geldige bestemming op te geven"), title, {}};
  return std::nullopt;
}

}  // namespace audioimport
