#include "bench/support/BenchData.h"

#include "platform/Settings.h"
#include "bench/generator/DataSetCache.h"
#include "data/Databases.h"
#include "platform/FileUtility.h"

#include <QDir>
#include <QFile>

namespace bench {

QString cacheFolder() {
  const QByteArray env = qgetenv("QUARNEL_BENCH_DATA");
  return QDir(env.isEmpty() ? QStringLiteral(QUARNEL_BENCH_CACHE) : QString::fromLocal8Bit(env)).absolutePath();
}

QString dataSet(int tracks, int unnumbered) {
  benchgen::Options o;
  o.tracks = tracks;
  o.unnumbered = unnumbered;
  return benchgen::cachedDataSet(cacheFolder(), o);
}

QString performerSet(int performers) {
  benchgen::Options o;
  o.tracks = kSmall;
  o.performers = performers;
  return benchgen::cachedDataSet(cacheFolder(), o);
}

Database openIn(const QString& folder, schema::DbFile f) { return dbfiles::open(folder, f); }

WorkingCopy::WorkingCopy(const QString& dataSetFolder) : dir_(std::make_unique<QTemporaryDir>()) {
  if (!dir_->isValid()) throw benchgen::GeneratorError(QStringLiteral("Cannot make a temporary folder."));
  for (schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Reference, schema::DbFile::TagBase,
                           schema::DbFile::Sync}) {
    const QString from = dbfiles::pathIn(dataSetFolder, f), to = dbfiles::pathIn(folder(), f);
    if (!QFile::copy(from, to))
      throw benchgen::GeneratorError(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
  }
}

ProgramFolder::ProgramFolder(const QString& databaseFolder, const QString& exportSection) {
  QDir d(dir_.path());
  for (const char* sub : {"temp", "rep", "export"}) d.mkpath(QString::fromLatin1(sub));
  QFile ini(iniPath());
  if (!ini.open(QIODevice::WriteOnly))
    throw benchgen::GeneratorError(QStringLiteral("Cannot write %1").arg(iniPath()));
  ini.write(QStringLiteral("[Files]\r\nDatabasepath=%1\r\nExportPath=%2\r\nRipPath=\r\n"
                           "[Audio Players]\r\nBuffers=10\r\nBuffer_Size=2048\r\nCard=-1\r\nCallback=0\r\n"
                           "[Defaults]\r\nClassHour=48\r\nHitsHour=4\r\n"
                           "[Export]\r\n%3")
                .arg(databaseFolder, fileutil::join(dir_.path(), "export"), exportSection)
                .toUtf8());
  ini.close();
  fileutil::setProgramFolder(dir_.path());
  settings() = readSettings(iniPath(), dir_.path());
}

ProgramFolder::~ProgramFolder() { fileutil::setProgramFolder(QString()); }

QString ProgramFolder::iniPath() const { return fileutil::join(dir_.path(), "quarnel.ini"); }

}  // namespace bench
