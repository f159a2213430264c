#include "data/Schema.h"

#include "data/CatalogueColumns.h"
#include "data/TrackColumns.h"
#include "core/Database.h"
#include "core/FileUtility.h"
#include "core/Row.h"
#include "core/SystemText.h"
#include "core/TextOrderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace schema {

QString textType() { return QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(textorder::kCollation)); }

QString textColumn(const QString& name) { return QStringLiteral("[%1] %2").arg(name, textType()); }

namespace {

QString sqlType(ColumnType t) {
  switch (t) {
    case ColumnType::AutoNumber: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Long:
    case ColumnType::Integer:
    case ColumnType::Boolean: return QStringLiteral("INTEGER");
    case ColumnType::Single: return QStringLiteral("REAL");
    case ColumnType::Number: return QStringLiteral("NUMERIC");
    case ColumnType::Date: return QStringLiteral("TEXT");
    case ColumnType::Text: return textType();
  }
  return QStringLiteral("TEXT");
}

// Numbers and yes/no columns of a new track start at 0, as Access gives them;
// the year category, the carried catalogue numbers and all texts start empty.
bool defaultsToZero(const TrackColumn& c) {
  const QString n = QString::fromLatin1(c.name);
  if (n == "Jaarcat" || n == "StopPos" || n == "MPM") return false;
  return c.type == ColumnType::Long || c.type == ColumnType::Integer ||
         c.type == ColumnType::Boolean || c.type == ColumnType::Single;
}

QString audioTable() {
  QStringList cols;
  for (const TrackColumn& c : trackColumns()) {
    QString def = QStringLiteral("[%1] %2").arg(QString::fromLatin1(c.name), sqlType(c.type));
    if (defaultsToZero(c)) def += QStringLiteral(" DEFAULT 0");
    cols << def;
  }
  return QStringLiteral("CREATE TABLE Audio (\n  %1\n)").arg(cols.join(QStringLiteral(",\n  ")));
}

// A journal row's columns: Action, then every track column but id, no
// defaults (a column a writer does not name stays Null).
QStringList journalRowColumns() {
  QStringList cols{QStringLiteral("[Action] INTEGER")};
  for (const TrackColumn& c : trackColumns()) {
    if (c.type == ColumnType::AutoNumber) continue;
    cols << QStringLiteral("[%1] %2").arg(QString::fromLatin1(c.name), sqlType(c.type));
  }
  return cols;
}

QString journalTable() {
  return QStringLiteral("CREATE TABLE Audio (\n  %1\n)").arg(journalRowColumns().join(QStringLiteral(",\n  ")));
}

QString ifMissingText(bool ifMissing) { return ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(); }

ColumnType trackColumnType(const QString& name) {
  for (const TrackColumn& c : trackColumns())
    if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.type;
  return ColumnType::Text;
}

// The printed list: the print columns typed as their track columns, nothing
// else (no key: the rows keep the order they were added in, by rowid).
QString printTable() {
  QStringList cols;
  for (const QString& c : printColumns()) cols << QStringLiteral("[%1] %2").arg(c, sqlType(trackColumnType(c)));
  return QStringLiteral("CREATE TABLE Audio (\n  %1\n)").arg(cols.join(QStringLiteral(",\n  ")));
}

// A work list of the catalogue import: an id key, Marker (yes/no), then each
// catalogue column typed as the track column of its name.
QString workTable(catalogue::Format f, bool dupes) {
  const QString table = dupes ? catalogue::dupesTable() : catalogue::newTracksTable(f);
  QStringList cols{QStringLiteral("[id] %1").arg(sqlType(ColumnType::AutoNumber)),
                   QStringLiteral("[Marker] %1").arg(sqlType(ColumnType::Boolean))};
  for (const QString& c : catalogue::workColumns(f, dupes))
    cols << QStringLiteral("[%1] %2").arg(c, sqlType(trackColumnType(c)));
  return QStringLiteral("CREATE TABLE [%1] (\n  %2\n)").arg(table, cols.join(QStringLiteral(",\n  ")));
}

QString referenceTable(const QString& table, const QString& nameColumn, const QString& extra = {}) {
  return QStringLiteral("CREATE TABLE [%1] (id INTEGER PRIMARY KEY AUTOINCREMENT, %2%3)")
      .arg(table, textColumn(nameColumn), extra);
}

QString uniqueIndex(const QString& table, const QString& column) {
  return QStringLiteral("CREATE UNIQUE INDEX [ux_%1_%2] ON [%1]([%2])").arg(table, column);
}

// Why the engine refused, in the program's words.
QString engineReason(sqlite3* db) {
  return systemtext::ofSqlite(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

QString pendingDeleteTableSql(bool ifMissing) {
  return QStringLiteral("CREATE TABLE %1[%2] ([id] INTEGER PRIMARY KEY, [tracknr] INTEGER, %3, [JournalRow] INTEGER)")
      .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), QString::fromLatin1(kPendingDeleteTable),
           textColumn(QStringLiteral("TrackID")));
}

QString pendingChangeTableSql(bool ifMissing) {
  return QStringLiteral("CREATE TABLE %1[%2] ([id] INTEGER PRIMARY KEY)")
      .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), QString::fromLatin1(kPendingChangeTable));
}

QString outboxTableSql(bool ifMissing) {
  QStringList cols{QStringLiteral("[QuarnelSeq] INTEGER PRIMARY KEY AUTOINCREMENT"),
                   QStringLiteral("[QuarnelToken] INTEGER NOT NULL UNIQUE"),
                   QStringLiteral("[QuarnelJournal] TEXT"), QStringLiteral("[QuarnelExportFolder] TEXT"),
                   QStringLiteral("[QuarnelExportLine] TEXT"), QStringLiteral("[%1] INTEGER").arg(QLatin1String(kOutboxLineAt))};
  cols << journalRowColumns();
  return QStringLiteral("CREATE TABLE %1[%2] (\n  %3\n)")
      .arg(ifMissingText(ifMissing), QString::fromLatin1(kOutboxTable), cols.join(QStringLiteral(",\n  ")));
}

QString logRenewalsTableSql(bool ifMissing) {
  // kEveryLogRenewals, or a folder as an older version's settings named it,
  // compared byte for byte as a path is.
  return QStringLiteral("CREATE TABLE %1[%2] ([Folder] TEXT PRIMARY KEY, [Renewals] INTEGER NOT NULL DEFAULT 0, "
                        "[LastEnd] INTEGER NOT NULL DEFAULT 0)")
      .arg(ifMissingText(ifMissing), QString::fromLatin1(kLogRenewalsTable));
}

QString deliveredTableSql(bool ifMissing) {
  return QStringLiteral("CREATE TABLE %1[%2] ([Token] INTEGER PRIMARY KEY)")
      .arg(ifMissingText(ifMissing), QString::fromLatin1(kDeliveredTable));
}

QString fileName(DbFile f) {
  switch (f) {
    case DbFile::Tracks: return QStringLiteral("quarnel.mdb");
    case DbFile::Reference: return QStringLiteral("data.mdb");
    case DbFile::TagBase: return QStringLiteral("tagbase.mdb");
    case DbFile::Sync: return QStringLiteral("quarsync.mdb");
    case DbFile::Print: return QStringLiteral("cleanprint.mdb");
    case DbFile::Work: return catalogue::templateFile(catalogue::Format::Old);
    case DbFile::Work2: return catalogue::templateFile(catalogue::Format::New);
  }
  return {};
}

QStringList requiredTables(DbFile f) {
  switch (f) {
    case DbFile::Tracks: return {QStringLiteral("Audio"), QStringLiteral("Conflict")};
    case DbFile::Reference:
      return {"Genres", "Talen", "Tempos", "Uitvoerder", "Stemmen", "Fades"};
    case DbFile::TagBase: return {QStringLiteral("Tracks")};
    case DbFile::Sync: return {QStringLiteral("Audio")};
    case DbFile::Print: return {QStringLiteral("Audio")};
    case DbFile::Work: return {catalogue::newTracksTable(catalogue::Format::Old), catalogue::dupesTable()};
    case DbFile::Work2: return {catalogue::newTracksTable(catalogue::Format::New), catalogue::dupesTable()};
  }
  return {};
}

QStringList statements(DbFile f) {
  switch (f) {
    case DbFile::Tracks:
      return {
          audioTable(),
          "CREATE INDEX ix_Audio_tracknr ON Audio(tracknr)",
          "CREATE INDEX ix_Audio_Artiest ON Audio(Artiest)",
          "CREATE INDEX ix_Audio_Titel ON Audio(Titel)",
          // A performer's track by its title as the catalogue readings compare
          // it: blanks at both ends removed, then exactly, case included. The
          // title leads, so that a look-up by performer alone keeps to
          // ix_Audio_Artiest and the table's own order.
          "CREATE INDEX ix_Audio_Titel_Artiest ON Audio(ifnull(trim(Titel, ' '), ''), Artiest)",
          // Whether a performer has a title already (the audio-file import
          // asks it of every file): one look-up, however many tracks share
          // the performer or the title. The title leads, so that no look-up
          // by performer alone (the editor's grid, the catalogue readings)
          // takes it for ix_Audio_Artiest or ix_Audio_Titel_Artiest.
          "CREATE INDEX ix_Audio_Dubbel ON Audio(Titel, Artiest)",
          "CREATE INDEX ix_Audio_Type ON Audio(Type, Artiest)",
          "CREATE INDEX ix_Audio_Marker ON Audio(Marker)",
          "CREATE INDEX ix_Audio_TrackID ON Audio(TrackID)",
          // The search window's keys: the list counts a search's tracks
          // before it shows them, which without these reads the whole table.
          "CREATE INDEX ix_Audio_Jaartal ON Audio(Jaartal)",
          "CREATE INDEX ix_Audio_Tempo ON Audio(Tempo)",
          "CREATE INDEX ix_Audio_Taal ON Audio(Taal)",
          "CREATE INDEX ix_Audio_Genre ON Audio(Genre)",
          "CREATE INDEX ix_Audio_Mood ON Audio(Mood)",
          "CREATE INDEX ix_Audio_Stem ON Audio(Stem)",
          "CREATE INDEX ix_Audio_Score ON Audio(Score)",
          "CREATE INDEX ix_Audio_import ON Audio(import)",
          // The list's header sorts on the length, BPM and hours: the first
          // screen from the index instead of sorting the whole table.
          "CREATE INDEX ix_Audio_Lengte ON Audio(LengteMin, LengteSec)",
          "CREATE INDEX ix_Audio_BPM ON Audio(BPM)",
          "CREATE INDEX ix_Audio_Uren ON Audio(Uren)",
          QStringLiteral("CREATE TABLE Conflict (id INTEGER PRIMARY KEY AUTOINCREMENT, %1, %2)")
              .arg(textColumn("Naam1"), textColumn("Naam2")),
          "CREATE INDEX ix_Conflict_Naam1 ON Conflict(Naam1)",
          outboxTableSql(),
          logRenewalsTableSql(),
      };
    case DbFile::Reference:
      return {
          referenceTable("Genres", "Genre"),         uniqueIndex("Genres", "Genre"),
          referenceTable("Talen", "Taal"),           uniqueIndex("Talen", "Taal"),
          referenceTable("Tempos", "Tempo"),         uniqueIndex("Tempos", "Tempo"),
          referenceTable("Uitvoerder", "Uitvoerder"), uniqueIndex("Uitvoerder", "Uitvoerder"),
          referenceTable("Stemmen", "Stem"),         uniqueIndex("Stemmen", "Stem"),
          referenceTable("Fades", "Desc", ", FadeTime INTEGER DEFAULT 0, fadeLog INTEGER DEFAULT 0"),
          uniqueIndex("Fades", "Desc"),
      };
    case DbFile::TagBase:
      return {
          QStringLiteral("CREATE TABLE Tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, %1, TagNum INTEGER)")
              .arg(textColumn("TagAlfa")),
          "CREATE INDEX ix_Tracks_TagAlfa_TagNum ON Tracks(TagAlfa, TagNum)",
      };
    case DbFile::Sync:
      return {journalTable(), deliveredTableSql()};
    case DbFile::Print:
      // A small index beside the rows, so that a printed list counts its
      // rows without reading the whole table.
      return {printTable(), "CREATE INDEX ix_Audio_Marker ON Audio(Marker)"};
    case DbFile::Work:
      return {workTable(catalogue::Format::Old, false), workTable(catalogue::Format::Old, true)};
    case DbFile::Work2:
      return {workTable(catalogue::Format::New, false), workTable(catalogue::Format::New, true)};
  }
  return {};
}

void addMissingIndexes(const Database& db, DbFile f) {
  // The plain indexes of the file's schema by name. A unique index is never
  // added to a file that lacks it: it would change which rows the file takes.
  using Wanted = QList<QPair<QString, QString>>;  // name, statement
  static const QHash<int, Wanted> wantedByFile = [] {
    static const QRegularExpression plainIndex(QStringLiteral("^CREATE INDEX (\\[?)([A-Za-z0-9_]+)\\]? "));
    QHash<int, Wanted> all;
    for (DbFile file : {DbFile::Tracks, DbFile::Reference, DbFile::TagBase, DbFile::Sync, DbFile::Work, DbFile::Work2,
                        DbFile::Print}) {
      for (const QString& sql : statements(file)) {
        const auto m = plainIndex.match(sql);
        if (m.hasMatch())
          all[int(file)].append({m.captured(2), QString(sql).insert(m.capturedStart(1), QStringLiteral("IF NOT EXISTS "))});
      }
    }
    return all;
  }();
  const Wanted wanted = wantedByFile.value(int(f));
  if (wanted.isEmpty()) return;
  auto missing = [&] {
    QSet<QString> have;
    for (const Row& r : db.rows(QStringLiteral("SELECT [name] FROM sqlite_master WHERE [type] = 'index'")))
      have.insert(r.at(0).toString().toLower());
    QStringList out;
    for (const auto& [name, sql] : wanted)
      if (!have.contains(name.toLower())) out << sql;
    return out;
  };
  if (missing().isEmpty()) return;
  try {
    db.transaction([&] {
      for (const QString& sql : missing()) db.exec(sql);  // looked at again: another program may have added them
    });
  } catch (const DbError&) {
    // A file that cannot be written now (read only, another program writing)
    // works on without them; a later opening adds them.
  }
}

void createDatabase(const QString& path, DbFile f) {
  if (QFileInfo::exists(path))
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("Het bestand %1 bestaat reeds en wordt niet overschreven.").arg(path));
  sqlite3* db = nullptr;
  const QByteArray p = path.toUtf8();
  if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const QString err = engineReason(db);
    sqlite3_close(db);
    throw DbError(DbErrorKind::ReadOnly, QStringLiteral("Kan %1 niet aanmaken: %2").arg(path, err));
  }
  auto failed = [&](const QString& e) {
    sqlite3_close(db);
    QFile::remove(path);
    return DbError(DbErrorKind::Other, QStringLiteral("Kan %1 niet aanmaken: %2").arg(path, e));
  };
  if (textorder::registerFunctions(db) != SQLITE_OK) throw failed(engineReason(db));
  QStringList sql = statements(f);
  sql.prepend(QStringLiteral("BEGIN"));
  sql.prepend(QStringLiteral("PRAGMA journal_mode=%1").arg(Database::journalModeFor(path)));
  const QString all = sql.join(QStringLiteral(";\n")) + QStringLiteral(";");
  char* err = nullptr;
  if (sqlite3_exec(db, all.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    throw failed(engineReason(db));
  }
  try {
    textorder::stampNewFile(db, path);
  } catch (const DbError& e) {
    throw failed(e.message());
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw failed(engineReason(db));
  sqlite3_close(db);
}

QStringList createMissingDatabases(const QString& folder) {
  QStringList made;
  for (DbFile f : {DbFile::Tracks, DbFile::Reference, DbFile::TagBase, DbFile::Sync}) {
    const QString path = fileutil::join(folder, fileName(f));
    if (QFileInfo::exists(path)) continue;
    createDatabase(path, f);
    made << fileName(f);
  }
  return made;
}

QStringList createMissingWorkTemplates(const QString& tempFolder) {
  QStringList made;
  for (DbFile f : {DbFile::Work, DbFile::Work2, DbFile::Print}) {
    const QString path = fileutil::join(tempFolder, fileName(f));
    if (QFileInfo::exists(path)) continue;
    createDatabase(path, f);
    made << fileName(f);
  }
  return made;
}

}  // namespace schema
