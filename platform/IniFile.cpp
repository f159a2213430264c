#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// A file written by the old program is in the Windows code page; one written
// here is UTF-8. Text that is not valid UTF-8 is read as Latin-1.
QString decode(const QByteArray& bytes, bool* latin1) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  if (latin1) *latin1 = utf8.hasError();
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(bytes);
}

// The section name of a "[name]" line, or a null QString when the line opens no section.
QString sectionOf(const QString& line) {
  QString t = line.trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
    return t.mid(1, t.size() - 2).trimmed();
  return QString();
}

bool keyMatches(const QString& line, const QString& key, QString* value) {
  int eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return false;
  if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
  if (value) *value = line.mid(eq + 1);
  return true;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {}

QStringList IniFile::loadLines(bool* crlf, bool* latin1) const {
  QFile f(path_);
  if (crlf) *crlf = true;
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = f.readAll();
  if (crlf) *crlf = bytes.isEmpty() || bytes.contains("\r\n");
  QString text = decode(bytes, latin1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  }
  return lines;
}

QString IniFile::read(const QString& section, const QString& key) const {
  const QStringList lines = loadLines(nullptr, nullptr);
  bool inSection = false;
  for (const QString& line : lines) {
    QString s = sectionOf(line);
    if (!s.isNull()) {
      inSection = s.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    QString value;
    if (inSection && keyMatches(line, key, &value)) return value;
  }
  return QString();
}

void IniFile::write(const QString& section, const QString& key, const QString& value) {
  if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
    throw IniError(QStringLiteral("De waarde voor %1 bevat een regeleinde en kan niet bewaard worden.")
                       .arg(key));
  bool crlf = true, latin1 = false;
  QStringList lines = loadLines(&crlf, &latin1);
  const QString newLine = key + QLatin1Char('=') + value;

  int sectionStart = -1, sectionEnd = -1;  // [start, end) of the section's body
  for (int i = 0; i < lines.size(); ++i) {
    QString s = sectionOf(lines[i]);
    if (s.isNull()) continue;
    if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = i;
    if (sectionStart < 0 && s.compare(section, Qt::CaseInsensitive) == 0) sectionStart = i + 1;
  }
  if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = lines.size();

  bool done = false;
  if (sectionStart >= 0) {
    for (int i = sectionStart; i < sectionEnd && !done; ++i) {
      if (keyMatches(lines[i], key, nullptr)) {
        lines[i] = newLine;
        done = true;
      }
    }
    if (!done) {
      int at = sectionEnd;  // after the last non-blank line of the section
      while (at > sectionStart && lines[at - 1].trimmed().isEmpty()) --at;
      lines.insert(at, newLine);
      done = true;
    }
  } else {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
  }

  const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QSaveFile out(path_);
  if (!out.open(QIODevice::WriteOnly))
    throw IniError(QStringLiteral("Het instellingenbestand %1 kan niet geschreven worden.").arg(path_));
  const QString text = lines.join(eol) + eol;
  // A file in the old code page stays in it, unless the new value can't be said in it.
  bool keepLatin1 = latin1;
  for (QChar ch : value) keepLatin1 = keepLatin1 && ch.unicode() < 256;
  out.write(keepLatin1 ? text.toLatin1() : text.toUtf8());
  if (!out.commit())
    throw IniError(QStringLiteral("Het instellingenbestand %1 kan niet geschreven worden.").arg(path_));
}
