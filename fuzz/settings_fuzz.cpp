// The settings file: any bytes read into the settings record, one key of the
// program changed in one save, read again. The new value reads back, every
// other line is kept as it was, and a value holding a line break is refused
// with the file untouched.
#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "core/Settings.h"

#include <QFile>
#include <QStringDecoder>

namespace {

struct Key {
  const char* section;
  const char* key;
};
// Keys the settings windows write, one in another case, and one no file has.
const Key kKeys[] = {{"Files", "Databasepath"}, {"Export", "SyncLoc"},      {"CDDB", "Server"},
                     {"Audio Players", "Buffers"}, {"fILES", "exportpath"}, {"Nieuw", "Sleutel"},
                     {"Defaults", "ClassHour"},  {"Export", "AutoExport"}};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  fuzz::require(f.open(QIODevice::ReadOnly), "settings file readable");
  return f.readAll();
}

// The file's lines as text: UTF-8 when the bytes are valid UTF-8 (a leading
// byte-order mark is no text), else Latin-1; lines end at LF, CRs before it
// belong to the line end.
QStringList linesOf(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines)
    while (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  return lines;
}

// after is before with the one line of the key set: replaced in place,
// inserted, or added at the end with its section.
bool onlyTheKeyChanged(const QStringList& before, const QStringList& after, const QString& section,
                       const QString& line) {
  const qsizetype n = before.size(), m = after.size();
  if (m == n) {
    int differ = 0;
    for (qsizetype i = 0; i < n; ++i)
      if (before[i] != after[i]) {
        if (after[i] != line) return false;
        ++differ;
      }
    return differ <= 1;
  }
  if (m == n + 1) {
    for (qsizetype j = 0; j < m; ++j) {
      if (after[j] != line) continue;
      QStringList rest = after;
      rest.removeAt(j);
      if (rest == before) return true;
    }
    return false;
  }
  if (after.mid(0, n) != before) return false;
  const QStringList tail = after.mid(n);
  const QString header = QLatin1Char('[') + section + QLatin1Char(']');
  return tail == QStringList{header, line} || tail == QStringList{QString(), header, line};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0 chooses the key and how the value's bytes read; the value runs to
  // the first NUL; the rest is the file.
  if (size < 1) return 0;
  const Key& key = kKeys[data[0] % std::size(kKeys)];
  const bool latin1Value = data[0] & 0x80;
  size_t at = 1;
  while (at < size && data[at] != 0) ++at;
  const QByteArray valueBytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(at - 1));
  const QString value = latin1Value ? QString::fromLatin1(valueBytes) : QString::fromUtf8(valueBytes);
  const size_t fileStart = std::min(at + 1, size);
  const QString path = fuzz::writeScratch(QStringLiteral("quarnel.ini"), data + fileStart, size - fileStart);

  const Settings first = readSettings(path, QStringLiteral("/programma"));
  fuzz::require(!first.exportFolder.isEmpty() && !first.cddbServer.isEmpty(), "defaults filled in");
  const QByteArray before = fileBytes(path);

  IniFile ini(path);
  const QString section = QString::fromLatin1(key.section), name = QString::fromLatin1(key.key);
  const bool breaks = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
  try {
    ini.write(section, name, value);
    fuzz::require(!breaks, "a line break is refused");
  } catch (const IniError&) {
    fuzz::require(breaks, "a writable file takes the value");
    fuzz::require(fileBytes(path) == before, "a refused value leaves the file as it was");
    return 0;
  }
  fuzz::require(ini.read(section, name) == value, "the value reads back", value);
  fuzz::require(onlyTheKeyChanged(linesOf(before), linesOf(fileBytes(path)), section, name + QLatin1Char('=') + value),
                "every other line is kept");
  readSettings(path, QStringLiteral("/programma"));
  return 0;
}
