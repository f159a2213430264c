/*
 * Keeps generated benchmark data sets in a cache folder and rebuilds one only when its stamp no
 * longer matches the generator's fingerprint for the options. cachedDataSet names the folder from
 * the options and compares the stamp that readStamp returns. On a mismatch it builds the set in a
 * process-specific part folder, writes the stamp last, clears the old set with removeDataSet and
 * renames the part into place.
 */
#include "bench/generator/DataSetCache.h"

#include "data/Schema.h"
#include "core/FileUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace benchgen {
namespace {

const char* const kStamp = "benchgen.txt";

QStringList dataSetFiles() {
  QStringList out{QString::fromLatin1(kStamp)};
  for (schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Reference, schema::DbFile::TagBase,
                           schema::DbFile::Sync}) {
    const QString name = schema::fileName(f);
    out << name << name + "-wal" << name + "-shm";
  }
  out << QStringLiteral("quarnel-nocase.mdb");  // see bench::plainNocaseTwin
  return out;
}

// Removes the files a data set consists of, then its folder when that is
// empty; nothing else is deleted.
void removeDataSet(const QString& folder) {
  for (const QString& name : dataSetFiles()) QFile::remove(fileutil::join(folder, name));
  // rmdir only removes an empty folder, so a folder that still holds other files is kept.
  QDir().rmdir(folder);
}

QString readStamp(const QString& folder) {
  QFile f(fileutil::join(folder, kStamp));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Trimmed so that the newline written after the fingerprint does not break the comparison with
  // it.
  return QString::fromUtf8(f.readAll()).trimmed();
}

}  // namespace

QString cachedDataSet(const QString& root, const Options& o) {
  // For example, 200000 tracks with 10000 unnumbered and the default performers and seed give
  // tracks-200000-u10000.
  QString name = QStringLiteral("tracks-%1").arg(o.tracks);
  if (o.unnumbered) name += QStringLiteral("-u%1").arg(o.unnumbered);
  if (o.performers != Options().performers) name += QStringLiteral("-p%1").arg(o.performers);
  if (o.seed != Options().seed) name += QStringLiteral("-s%1").arg(o.seed);
  const QString folder = fileutil::join(QDir(root).absolutePath(), name);
  const QString want = fingerprint(o);
  if (readStamp(folder) == want) return folder;

  std::fprintf(stderr, "making data set %s (once) ...\n", qPrintable(folder));
  // The pid suffix keeps two processes building the same set from writing into one folder. The
  // stamp goes in only after generateDatabases returns, so a part folder without a stamp never
  // matches.
  const QString part = folder + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
  removeDataSet(part);
  const Summary s = generateDatabases(part, o);
  QFile stamp(fileutil::join(part, kStamp));
  if (!stamp.open(QIODevice::WriteOnly) || stamp.write(want.toUtf8() + "\n") < 0)
    throw GeneratorError(QStringLiteral("Cannot write %1").arg(stamp.fileName()));
  stamp.close();
  removeDataSet(folder);
  if (!QDir().rename(part, folder)) throw GeneratorError(QStringLiteral("Cannot move %1 to %2").arg(part, folder));
  std::fprintf(stderr, "  %d tracks in %.1f s\n", s.tracks, s.seconds);
  return folder;
}

}  // namespace benchgen
