#include "tracklist/JetPattern.h"

namespace jetpattern {

SqlPattern toSql(const QString& jetPattern) {
  SqlPattern out;
  bool literal = true;  // still in the literal start
  bool hasDigit = false;
  QString glob;
  for (const QChar c : jetPattern) {
    switch (c.unicode()) {
      case '*':
        out.like += QLatin1Char('%');
        glob += QLatin1Char('*');
        literal = false;
        break;
      case '?':
        out.like += QLatin1Char('_');
        glob += QLatin1Char('?');
        literal = false;
        break;
      case '#':
        // LIKE has no digit wildcard: it takes any one character here and the
        // GLOB condition asks for a digit at that place.
        out.like += QLatin1Char('_');
        glob += QStringLiteral("[0-9]");
        hasDigit = true;
        literal = false;
        break;
      case '%':
      case '_':
      case '\\':
        out.like += kEscape;
        out.like += c;
        glob += QLatin1Char('?');
        if (literal) out.prefix += c;
        break;
      default:
        out.like += c;
        // GLOB compares case-sensitively: the letters are left to LIKE.
        if (!c.isLowSurrogate()) glob += QLatin1Char('?');
        if (literal) out.prefix += c;
        break;
    }
  }
  if (hasDigit) out.glob = glob;
  return out;
}

QString upperBound(const QString& prefix) {
  // The largest code point sorts after every character the collation can
  // fold a text's next character to.
  return prefix + QString::fromUcs4(U"\U0010FFFF", 1);
}

}  // namespace jetpattern
