#include "fileimport/SoundFolder.h"

#include "platform/CaseFold.h"
#include "platform/FileDelete.h"
#include "platform/FileUtility.h"

#include <QDir>
#include <algorithm>

namespace audioimport {

bool matchesMethod(const QString& fileName, Method m) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  const QString ext = fileName.mid(dot + 1);
  if (m == Method::Wav) return ext.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
  return ext.startsWith(QLatin1String("mp"), Qt::CaseInsensitive);
}

QStringList soundFiles(const QString& folder, Method m) {
  QStringList out;
  if (folder.isEmpty()) return out;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString& name : names) {
    if (name.startsWith(QLatin1Char('.')) || !matchesMethod(name, m)) continue;
    if (fileutil::entryAt(fileutil::join(folder, name)) != fileutil::PathEntry::RegularFile) continue;
    out << name;
  }
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    const int c = casefold::compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}

}  // namespace audioimport
