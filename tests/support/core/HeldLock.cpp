/*
 * Takes a lock on a database file in a separate quarnel-lockholder process and reproduces other
 * stations' writes against it. HeldLock starts the process, blocks until its first output line
 * reports the lock taken or refused, and on destruction waits for the process to end before
 * killing it. writeOn is the shared write path: a busy timeout, then one transaction, with a
 * DbError turned into its message. writeLater opens the connection on its own thread before
 * returning and writes after a delay; savesBesideABatchLater and runBesideAHeldTrackDatabase
 * combine these around a run's start.
 */
#include "HeldLock.h"

#include "core/Database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <optional>

HeldLock::HeldLock(const QString& dbPath, Kind kind, int ms) : p_(std::make_unique<QProcess>()) {
  const char* what = kind == Kind::Write ? "write" : kind == Kind::Read ? "read" : "exclusive";
  p_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p_->start(QStringLiteral(QUARNEL_LOCKHOLDER), {dbPath, QString::fromLatin1(what), QString::number(ms)});
  // When the program does not start, held_ stays false and no line is read.
  if (!p_->waitForStarted(10000)) {
    error_ = QStringLiteral("quarnel-lockholder did not start");
    return;
  }
  // Waits for a whole line; if no data comes for 10 s, readLine below returns an empty line, which
  // is reported as saying nothing.
  while (!p_->canReadLine())
    if (!p_->waitForReadyRead(10000)) break;
  const QString said = QString::fromUtf8(p_->readLine()).trimmed();
  held_ = said == QLatin1String("held");
  if (!held_) error_ = said.isEmpty() ? QStringLiteral("quarnel-lockholder said nothing") : said;
}

HeldLock::~HeldLock() {
  // Gives the program its hold time to let go on its own; only a program still running after 30 s
  // is killed.
  waitUntilLetGo(30000);
  if (p_->state() != QProcess::NotRunning) {
    p_->kill();
    p_->waitForFinished(5000);
  }
}

bool HeldLock::waitUntilLetGo(int timeoutMs) {
  // Also true when the program never started or has already ended.
  if (p_->state() == QProcess::NotRunning) return true;
  return p_->waitForFinished(timeoutMs);
}

namespace {

QString writeOn(const Database& db, int ms, const QString& sql, const QVariantList& binds) {
  try {
    db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
    db.transaction([&] { db.exec(sql, binds); });
    return {};
  } catch (const DbError& e) {
    return e.message();
  }
}

}  // namespace

QString writeWaitingAtMost(const QString& dbPath, int ms, const QString& sql, const QVariantList& binds) {
  try {
    return writeOn(Database::open(dbPath), ms, sql, binds);
  } catch (const DbError& e) {
    return e.message();
  }
}

std::future<QString> writeLater(int afterMs, const QString& dbPath, int waitMs, const QString& sql,
                                const QVariantList& binds) {
  // The station has the file open already: its opening reads, which a
  // lock that keeps readers out would hold off.
  auto opened = std::make_shared<std::promise<void>>();
  std::future<QString> done = std::async(std::launch::async, [=] {
    std::optional<Database> db;
    QString failure;
    try {
      db = Database::open(dbPath);
    } catch (const DbError& e) {
      failure = e.message();
    }
    // Signalled even when opening failed, so the wait below does not hang on that case; the
    // failure is then returned after the delay.
    opened->set_value();
    QThread::msleep(static_cast<unsigned long>(afterMs));
    return db ? writeOn(*db, waitMs, sql, binds) : failure;
  });
  opened->get_future().wait();
  return done;
}

std::future<QStringList> savesBesideABatchLater(int afterMs, const QString& dbFolder) {
  std::future<QString> language =
      writeLater(afterMs, dbFolder + "/data.mdb", 300, QStringLiteral("INSERT INTO Talen (Taal) VALUES ('Taal van station 1')"));
  std::future<QString> code = writeLater(afterMs, dbFolder + "/tagbase.mdb", 300,
                                         QStringLiteral("INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 1)"));
  // Deferred: both writes already run on threads of their own, and get() here only collects them
  // on the caller's thread, the language before the code.
  return std::async(std::launch::deferred, [language = std::move(language), code = std::move(code)]() mutable {
    QStringList refused;
    for (std::future<QString>* each : {&language, &code})
      if (const QString why = each->get(); !why.isEmpty()) refused << why;
    return refused;
  });
}

BesideAHeldTrackDatabase runBesideAHeldTrackDatabase(const QString& dbFolder, int heldMs,
                                                     const std::function<void()>& start) {
  BesideAHeldTrackDatabase out;
  HeldLock holder(dbFolder + "/quarnel.mdb", HeldLock::Kind::Write, heldMs);
  if (!holder.held()) {
    out.notHeld = holder.error();
    return out;
  }
  // Scheduled only once the lock is held, so the saves come 400 ms into the run; the holder's
  // destructor waits for the program to let go after out is filled.
  std::future<QStringList> saves = savesBesideABatchLater(400, dbFolder);
  QElapsedTimer t;
  t.start();
  start();
  out.runMs = t.elapsed();
  out.refused = saves.get();
  return out;
}
