/*
 * Implements PlainSqlite on the SQLite C library alone, along with the helpers that locate the
 * extension and run the command-line tool. Each scalar call prepares, binds, steps once and
 * finalizes, so no statement outlives a call. error_ is cleared at the start of scalar and
 * integrityCheck. scalar and the constructor set it on failure; integrityCheck returns its failure
 * as text instead. A global gtest environment copies the built extension to a folder every user
 * can read before the first test. extensionPath and sqliteCli hand out that copy.
 */
#include "PlainSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>

// sqlite3_open_v2 normally still returns a handle when it fails, so the message is read from db_
// and the destructor closes it.
PlainSqlite::PlainSqlite(const QString& path, Extension ext) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return;
  }
  // Waits up to 5000 ms on a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  if (ext == Extension::Loaded) {
    // Extension loading is switched on for this one load only and switched off again whether the
    // load succeeds or fails.
    sqlite3_enable_load_extension(db_, 1);
    char* err = nullptr;
    if (sqlite3_load_extension(db_, extensionPath().toUtf8().constData(), nullptr, &err) != SQLITE_OK) {
      error_ = QString::fromUtf8(err ? err : "cannot load the extension");
      sqlite3_free(err);
    }
    sqlite3_enable_load_extension(db_, 0);
  }
}

PlainSqlite::~PlainSqlite() { sqlite3_close(db_); }

namespace {
// Placeholders count from 1, hence i + 1. Null binds NULL, Int and LongLong bind as integers, and
// every other type binds as its UTF-8 text. For example, {QVariant(), 5, "x"} binds NULL, 5, 'x',
// and a double 1.5 binds the text "1.5". SQLITE_TRANSIENT makes SQLite copy the text, because b is
// destroyed at the end of each pass.
void bindAll(sqlite3_stmt* st, const QVariantList& binds) {
  for (int i = 0; i < binds.size(); ++i) {
    const QVariant& v = binds[i];
    if (v.isNull()) {
      sqlite3_bind_null(st, i + 1);
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
      sqlite3_bind_int64(st, i + 1, v.toLongLong());
    } else {
      const QByteArray b = v.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
  }
}
}  // namespace

// A prepare or step failure returns an empty QString rather than a null QVariant. A statement that
// ends with no row leaves out null. Only the first row's first column is read.
QVariant PlainSqlite::scalar(const QString& sql, const QVariantList& binds) {
  error_.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return QString();
  }
  bindAll(st, binds);
  QVariant out;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // Integers come back as qlonglong; real, text and blob columns come back as UTF-8 text.
    switch (sqlite3_column_type(st, 0)) {
      case SQLITE_NULL: break;
      case SQLITE_INTEGER: out = static_cast<qlonglong>(sqlite3_column_int64(st, 0)); break;
      default:
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                sqlite3_column_bytes(st, 0));
    }
  } else if (rc != SQLITE_DONE) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    out = QString();
  }
  sqlite3_finalize(st);
  return out;
}

// Runs the statement through scalar, so only one step is taken; that is enough to finish a
// statement that returns no rows.
bool PlainSqlite::exec(const QString& sql, const QVariantList& binds) {
  scalar(sql, binds);
  return error_.isEmpty();
}

// Failures come back in the returned text rather than in error_. A failure during stepping is
// appended after the rows already read.
QString PlainSqlite::integrityCheck() {
  error_.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
    return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_));
  QStringList rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  if (rc != SQLITE_DONE) rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_));
  sqlite3_finalize(st);
  return rows.join(QLatin1Char('\n'));
}

namespace {

// A copy of the built extension that every user may load: the stations of
// the tests run as other users, and the build tree may lie in a folder only
// its owner may enter (a clone in root's home). Made before the first test,
// so before any station is forked as a user that could not make it, and
// removed after the last (the process ends without its static destructors).
class SharedExtension : public ::testing::Environment {
 public:
  // Read and execute rights for everyone; the folder also gets owner write so that the copy can be
  // made in it and the folder removed later.
  void SetUp() override {
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quarnel-extension-XXXXXX"));
    const QString copy = dir_->filePath(QFileInfo(built()).fileName());
    // Otherwise the built one: its error, when it is loaded, names the file it could not have.
    if (dir_->isValid() && QFile::setPermissions(dir_->path(), readable | QFileDevice::WriteOwner) &&
        QFile::copy(built(), copy) && QFile::setPermissions(copy, readable))
      path_ = copy;
  }
  // Deletes the copy with its folder and points path_ back at the built file.
  void TearDown() override {
    dir_.reset();
    path_ = built();
  }
  QString path() const { return path_; }

 private:
  static QString built() { return QStringLiteral(QUARNEL_SQLITE_EXTENSION_FILE); }
  std::unique_ptr<QTemporaryDir> dir_;
  QString path_ = built();
};

// Registered during static initialisation, so gtest runs SetUp before any test; gtest owns the
// object, and the pointer is kept only to read path().
SharedExtension* const sharedExtension =
    static_cast<SharedExtension*>(::testing::AddGlobalTestEnvironment(new SharedExtension));

}  // namespace

QString extensionPath() { return sharedExtension->path(); }

// Merged channels put the tool's error messages into the answer. The ".load" in -cmd runs before
// sql. A tool that never starts or runs past 60 s gives the same "did not finish" text.
QString sqliteCli(const QString& dbPath, const QString& sql, bool loadExtension) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args;
  if (loadExtension) args << "-cmd" << QStringLiteral(".load %1").arg(extensionPath());
  args << dbPath << sql;
  p.start(QStringLiteral("sqlite3"), args);
  if (!p.waitForFinished(60000)) return QStringLiteral("sqlite3 did not finish");
  return QString::fromUtf8(p.readAll()).trimmed();
}
