/*
 * Lists a folder's sound files for a method and gives each file its stored name. Files kept in
 * place are renamed to that name, and copies that would clash with another file's stored name are
 * refused. The listing filters by name and extension first, then keeps only regular files or links
 * to them, and sorts by the shown name.
 */
#include "fileimport/SoundFolder.h"

#include "core/CaseFold.h"
#include "core/FileDelete.h"
#include "core/FileUtility.h"
#include "core/NativeName.h"
#include "sound/AudioInfo.h"

#include <algorithm>

namespace audioimport {
namespace {

// A regular file, or a link that leads to one (read through it).
bool isSoundFileEntry(const QString& path) {
  const fileutil::PathEntry e = fileutil::entryAt(path);
  return e == fileutil::PathEntry::RegularFile || e == fileutil::PathEntry::LinkToRegularFile;
}

}  // namespace

bool matchesMethod(const QString& fileName, Method m) {
  // The extension follows the last dot: "a.b.wav" gives "wav", and a name with no dot never
  // matches.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  const QString ext = fileName.mid(dot + 1);
  if (m == Method::Wav) return ext.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
  // MPEG accepts any extension that begins with "mp".
  return ext.startsWith(QLatin1String("mp"), Qt::CaseInsensitive);
}

QStringList soundFiles(const QString& folder, Method m) {
  QStringList out;
  if (folder.isEmpty()) return out;
  for (const QString& name : fileutil::namesIn(folder)) {
    // The cheap name tests run before the entry is looked up on disk.
    if (name.startsWith(QLatin1Char('.')) || !matchesMethod(name, m)) continue;
    if (!isSoundFileEntry(fileutil::join(folder, name))) continue;
    out << name;
  }
  // In the order the names are shown.
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    const QString shownA = storedName(a), shownB = storedName(b);
    const int c = casefold::compare(shownA, shownB);
    // Order by case-blind stored name, then by exact stored name, then by the raw name. Two raw
    // names that share a stored spelling still get a fixed order.
    return c != 0 ? c < 0 : shownA != shownB ? shownA < shownB : a < b;
  });
  return out;
}

QString storedName(const QString& fileName) { return sound::plainText(fileutil::readableName(fileName)); }

bool underStoredName(const QString& source) {
  if (!isSoundFileEntry(source)) return false;  // gone since it was listed
  const QString name = fileutil::fileNameOf(source);
  const QString stored = storedName(name);
  // rename() moves a link itself, never what it points to.
  return stored == name || fileutil::renameNoReplace(source, source.left(source.size() - name.size()) + stored);
}

bool takesAnotherFilesName(const QString& source, const QSet<QString>& namesGiven) {
  const QString name = fileutil::fileNameOf(source);
  const QString stored = storedName(name);
  // A name already in its stored spelling never clashes.
  if (stored == name) return false;
  // Any entry at the target path counts, whether it is a file, a link or a folder.
  return namesGiven.contains(stored) ||
         fileutil::entryAt(source.left(source.size() - name.size()) + stored) != fileutil::PathEntry::Nothing;
}

}  // namespace audioimport
