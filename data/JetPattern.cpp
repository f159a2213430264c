#include "data/JetPattern.h"

namespace jetpattern {

namespace {

// An accent written as a mark of its own (or a character that starts with
// one): the text order counts it as part of the letter before it.
// Marks that case folding turns into a letter (U+0345 folds to iota) are
// letters to the text order.
bool isAccent(char32_t cp) {
  const auto startsWithMark = [](char32_t c) {
    if (QChar::combiningClass(c) != 0) return true;
    const QString d = QChar::decomposition(c);
    return !d.isEmpty() && QChar::combiningClass(d.at(0).unicode()) != 0;
  };
  return startsWithMark(cp) && startsWithMark(QChar::toCaseFolded(cp));
}

}  // namespace

SqlPattern toSql(const QString& jetPattern) {
  SqlPattern out;
  bool literal = true;  // still in the literal start
  bool hasDigit = false;
  bool afterWildcard = false;
  QString glob;
  for (qsizetype i = 0; i < jetPattern.size(); ++i) {
    const QChar c = jetPattern[i];
    char32_t cp = c.unicode();
    QString unit(c);
    if (c.isHighSurrogate() && i + 1 < jetPattern.size() && jetPattern[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(c, jetPattern[i + 1]);
      unit += jetPattern[++i];
    }
    // The LIKE's one-character wildcard takes a letter with its accents, and
    // its run wildcard never stops inside one: an accent typed straight after
    // a wildcard belongs to the wildcard (GLOB, per code point, keeps it).
    if (afterWildcard && isAccent(cp)) {
      glob += QLatin1Char('?');
      continue;
    }
    afterWildcard = false;
    switch (cp) {
      case '*':
        out.like += QLatin1Char('%');
        glob += QLatin1Char('*');
        literal = false;
        afterWildcard = true;
        break;
      case '?':
        out.like += QLatin1Char('_');
        glob += QLatin1Char('?');
        literal = false;
        afterWildcard = true;
        break;
      case '#':
        // LIKE has no digit wildcard: it takes any one character here and the
        // GLOB condition asks for a digit at that place.
        out.like += QLatin1Char('_');
        glob += QStringLiteral("[0-9]");
        hasDigit = true;
        literal = false;
        afterWildcard = true;
        break;
      case '[': {
        const qsizetype close = jetPattern.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {  // no list: the '[' is itself
          out.like += c;
          glob += QLatin1Char('?');
          if (literal) out.prefix += c;
          break;
        }
        const QString members = jetPattern.mid(i + 1, close - i - 1);
        i = close;
        literal = false;  // the literal start is the typed text's own start
        if (members.isEmpty()) break;  // "[]" stands for nothing
        // Inside a list every character is itself, for LIKE's wildcards too.
        out.like += QLatin1Char('[') + members + QLatin1Char(']');
        out.lists = true;
        glob += QLatin1Char('?');
        afterWildcard = true;  // the list takes a letter with its accents
        break;
      }
      case '%':
      case '_':
      case '\\':
        out.like += kEscape;
        out.like += c;
        glob += QLatin1Char('?');
        if (literal) out.prefix += c;
        break;
      default:
        out.like += unit;
        // GLOB compares case-sensitively: the letters are left to LIKE.
        glob += QLatin1Char('?');
        if (literal) out.prefix += unit;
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
