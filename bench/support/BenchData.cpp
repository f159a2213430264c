/*
 * Locates and prepares the benchmark data. Data sets come from the generator's cache in a folder
 * that QUARNEL_BENCH_DATA can override; a plain-NOCASE twin of a set's tracks database is built
 * once and then reused; WorkingCopy copies four database files into a temporary folder so tools
 * may change them; ProgramFolder writes an ini naming a database folder, makes its folder the
 * program folder and loads the global settings from it.
 */
#include "bench/support/BenchData.h"

#include "core/Settings.h"
#include "bench/generator/DataSetCache.h"
#include "data/Databases.h"
#include "core/FileUtility.h"

#include "core/TextOrder.h"
#include "core/TextOrderFile.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace bench {

QString cacheFolder() {
  const QByteArray env = qgetenv("QUARNEL_BENCH_DATA");
  // A relative folder from the environment is made absolute against the working directory.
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

QString plainNocaseTwin(const QString& dataSetFolder) {
  const QString twin = fileutil::join(dataSetFolder, "quarnel-nocase.mdb");
  // An existing twin is used as it stands; the build goes to a .part file renamed at the end, so
  // an interrupted build leaves nothing under the twin's name.
  if (QFile::exists(twin)) return twin;
  const QString part = twin + QStringLiteral(".part");
  QFile::remove(part);
  sqlite3* db = nullptr;
  // On any failed statement the connection is closed and the error names the twin, SQLite's
  // message and the statement.
  auto run = [&](const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
      const QString e = QString::fromUtf8(err ? err : "");
      sqlite3_free(err);
      sqlite3_close(db);
      throw benchgen::GeneratorError(QStringLiteral("%1: %2 (%3)").arg(twin, e, sql));
    }
  };
  const QString source = dbfiles::pathIn(dataSetFolder, schema::DbFile::Tracks);
  sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  textorder::registerFunctions(db);
  // Single quotes in the path are doubled so it stays one SQL string literal.
  run(QStringLiteral("VACUUM INTO '%1'").arg(QString(part).replace('\'', "''")));
  sqlite3_close(db);
  sqlite3_open_v2(part.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  textorder::registerFunctions(db);
  // Redeclaring the collation, reindexing under NOCASE and dropping the version table share one
  // transaction; a failure closes the connection before COMMIT, leaving only the .part file.
  run(QStringLiteral("BEGIN"));
  try {
    textorder::redeclareCollation(db, part, QString::fromLatin1(textorder::kCollation), QStringLiteral("NOCASE"));
  } catch (const DbError& e) {
    sqlite3_close(db);
    throw benchgen::GeneratorError(e.message());
  }
  run(QStringLiteral("REINDEX NOCASE"));
  run(QStringLiteral("DROP TABLE [%1]").arg(textorder::kVersionTable));
  run(QStringLiteral("COMMIT"));
  sqlite3_close(db);
  if (!QFile::rename(part, twin)) throw benchgen::GeneratorError(QStringLiteral("Cannot move %1 to %2").arg(part, twin));
  return twin;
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
  // The ini uses CRLF line ends, and exportSection is written raw as the body of [Export].
  ini.write(QStringLiteral("[Files]\r\nDatabasepath=%1\r\nExportPath=%2\r\nRipPath=\r\n"
                           "[Audio Players]\r\nBuffers=10\r\nBuffer_Size=2048\r\nCard=-1\r\nCallback=0\r\n"
                           "[Defaults]\r\nClassHour=48\r\nHitsHour=4\r\n"
                           "[Export]\r\n%3")
                .arg(databaseFolder, fileutil::join(dir_.path(), "export"), exportSection)
                .toUtf8());
  ini.close();
  // The program folder is set before the settings are read, since the read is given that folder.
  fileutil::setProgramFolder(dir_.path());
  settings() = readSettings(iniPath(), dir_.path());
}

// Only the program folder is cleared; settings() keeps the values read from this folder.
ProgramFolder::~ProgramFolder() { fileutil::setProgramFolder(QString()); }

QString ProgramFolder::iniPath() const { return fileutil::join(dir_.path(), "quarnel.ini"); }

}  // namespace bench
