#pragma once
// The data sets the benchmarks run on: generated once per option set into a
// cache folder and reused; benchmarks that write work on a temporary copy.
#include "data/Schema.h"
#include "core/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace bench {

// The two sizes every growth comparison uses.
constexpr int kSmall = 20000;
constexpr int kLarge = 200000;

// The cache folder: $QUARNEL_BENCH_DATA, else benchdata/ in the build folder.
QString cacheFolder();

// The folder of a data set with `tracks` tracks, `unnumbered` of them at
// tracknr 0; made with the generator the first time (a 200,000-track set takes
// a few seconds). Read only: open it for reading, or make a WorkingCopy.
QString dataSet(int tracks, int unnumbered = 0);

// The folder of a data set whose performer list (Uitvoerder) holds
// `performers` names, beside 20,000 tracks; made and kept like dataSet().
QString performerSet(int performers);

// A copy of a data set's quarnel.mdb with its text declared in SQLite's own
// NOCASE and indexed so, made once beside it: what the sqlite3 tool reads
// without the program's extension, for comparisons with plain SQLite.
QString plainNocaseTwin(const QString& dataSetFolder);

// Opens a database of a data set (or of a working copy).
Database openIn(const QString& folder, schema::DbFile f = schema::DbFile::Tracks);

// A temporary copy of a data set's four databases, for benchmarks that
// change them; removed when it goes.
class WorkingCopy {
 public:
  explicit WorkingCopy(const QString& dataSetFolder);
  QString folder() const { return dir_->path(); }
  Database open(schema::DbFile f = schema::DbFile::Tracks) const { return openIn(folder(), f); }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// A temporary program folder (temp/, rep/, export/) whose quarnel.ini points
// at a database folder, set as the program folder with the settings record
// read from it while it lives, as the program has them after its start.
// exportSection is the body of [Export] (lines ended by CR LF).
class ProgramFolder {
 public:
  static constexpr const char* kQuietExport = "AutoExport=0\r\nLongExport=0\r\nSynchro=0\r\nShowList=0\r\n";
  explicit ProgramFolder(const QString& databaseFolder,
                         const QString& exportSection = QString::fromLatin1(kQuietExport));
  ~ProgramFolder();
  QString folder() const { return dir_.path(); }
  QString iniPath() const;

 private:
  QTemporaryDir dir_;
};

}  // namespace bench
