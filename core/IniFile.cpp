#include "core/IniFile.h"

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

// The section name of a "[name]" line, also with a comment after it
// ("[Files] ; paths"), or a null QString when the line opens no section.
QString sectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return QString();
  const int close = t.indexOf(QLatin1Char(']'));
  if (close < 0) return QString();
  const QString rest = t.mid(close + 1).trimmed();
  if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')) && !rest.startsWith(QLatin1Char('#')))
    return QString();
  return t.mid(1, close - 1).trimmed();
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

std::optional<QStringList> IniFile::loadLines(bool* crlf, bool* latin1) const {
  QFile f(path_);
  if (crlf) *crlf = true;
  if (latin1) *latin1 = false;
  if (!f.exists()) return QStringList();
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  if (crlf) *crlf = bytes.isEmpty() || bytes.contains("\r\n");
  QString text = decode(bytes, latin1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // Every CR at a line's end belongs to the line end ("\r\r\n" from a file
  // converted twice): kept, it would end a value and come back as a line end.
  for (QString& l : lines) {
    while (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  }
  return lines;
}

bool IniFile::unreadable() const { return !loadLines(nullptr, nullptr).has_value(); }

QString IniFile::read(const QString& section, const QString& key) const {
  const QStringList lines = loadLines(nullptr, nullptr).value_or(QStringList());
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

namespace {

// Puts key=value into its section: replaces the key's first line there, or
// adds it after the section's last non-blank line, or adds the section.
void setLine(QStringList& lines, const IniValue& v) {
  const QString newLine = v.key + QLatin1Char('=') + v.value;
  int sectionStart = -1, sectionEnd = -1;  // [start, end) of the section's body
  for (int i = 0; i < lines.size(); ++i) {
    const QString s = sectionOf(lines[i]);
    if (s.isNull()) continue;
    if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = i;
    if (sectionStart < 0 && s.compare(v.section, Qt::CaseInsensitive) == 0) sectionStart = i + 1;
  }
  if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = lines.size();

  if (sectionStart < 0) {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
    lines << QLatin1Char('[') + v.section + QLatin1Char(']') << newLine;
    return;
  }
  for (int i = sectionStart; i < sectionEnd; ++i) {
    if (keyMatches(lines[i], v.key, nullptr)) {
      lines[i] = newLine;
      return;
    }
  }
  int at = sectionEnd;
  while (at > sectionStart && lines[at - 1].trimmed().isEmpty()) --at;
  lines.insert(at, newLine);
}

}  // namespace

void IniFile::write(const QList<IniValue>& values) {
  for (const IniValue& v : values) {
    if (v.value.contains(QLatin1Char('\n')) || v.value.contains(QLatin1Char('\r')))
      throw IniError(QStringLiteral("De waarde voor %1 bevat een regeleinde en kan niet bewaard worden.")
                         .arg(v.key));
  }
  bool crlf = true, latin1 = false;
  std::optional<QStringList> loaded = loadLines(&crlf, &latin1);
  if (!loaded)
    throw IniError(QStringLiteral("Het instellingenbestand %1 kan niet gelezen worden en wordt daarom niet "
                                  "overschreven.")
                       .arg(path_));
  QStringList lines = std::move(*loaded);
  // A file in the old code page stays in it, unless a new value can't be said in it.
  bool keepLatin1 = latin1;
  for (const IniValue& v : values) {
    setLine(lines, v);
    for (QChar ch : v.value) keepLatin1 = keepLatin1 && ch.unicode() < 256;
  }

  const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const QString text = lines.join(eol) + eol;
  QSaveFile out(path_);  // a temporary file beside it, renamed into place by commit()
  if (!out.open(QIODevice::WriteOnly))
    throw IniError(QStringLiteral("Het instellingenbestand %1 kan niet geschreven worden.").arg(path_));
  // Latin-1 only while it reads back as Latin-1: once the bytes that made the
  // file invalid UTF-8 are replaced, its other accented lines would read as UTF-8.
  QByteArray bytes = text.toUtf8();
  if (keepLatin1) {
    const QByteArray latin = text.toLatin1();
    bool readsAsLatin1 = false;
    decode(latin, &readsAsLatin1);
    if (readsAsLatin1) bytes = latin;
  }
  out.write(bytes);
  if (!out.commit())
    throw IniError(QStringLiteral("Het instellingenbestand %1 kan niet geschreven worden.").arg(path_));
}
