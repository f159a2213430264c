#include "data/ListSnapshot.h"

#include "core/DatabaseEngine.h"
#include "core/ProgramEnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// How long a refresh waits before its ids are read.
constexpr std::chrono::milliseconds kReadAfter{50};
std::atomic<std::chrono::milliseconds::rep> readAfterForTests{0};

std::chrono::milliseconds readAfter() {
  const auto tests = readAfterForTests.load();
  return tests > 0 ? std::chrono::milliseconds(tests) : kReadAfter;
}
// Ids read per turn of the reader's thread on its connection: a page read in
// the held state waits at most for one such turn.
constexpr int kIdsPerTurn = 2048;

// The readers there are, for the application's end.
std::mutex& liveLock() {
  static std::mutex m;
  return m;
}
std::vector<ListSnapshot*>& live() {
  static std::vector<ListSnapshot*> v;
  return v;
}

// The readers were stopped on the road to the program's end, and none was
// made since.
std::atomic_bool ended{false};

void stopAll() {
  ended = true;
  std::lock_guard<std::mutex> lock(liveLock());
  for (ListSnapshot* s : live()) s->stop();
}

// Has the readers end at every road to the program's end, before their
// connections close.
void stopAllAtEnd() {
  // The application object's destruction starts with its post routines, run
  // in the reverse order of their addition, and Qt's SQL module adds the one
  // that closes the connections when a connection opens: added again after
  // each reader's connection opened, this one runs before it.
  qRemovePostRoutine(stopAll);
  qAddPostRoutine(stopAll);
  // The end of the event loop and the program's immediate exit come earlier.
  static QPointer<QCoreApplication> hooked;
  if (QCoreApplication* app = QCoreApplication::instance(); app && hooked != app) {
    programend::add(app, stopAll);
    hooked = app;
  }
  // A process that exits with the application still there: before Qt's
  // objects of the program's life (its connections among them) go.
  static const bool atExit = std::atexit(stopAll) == 0;
  (void)atExit;
}

}  // namespace

ListSnapshot::ListSnapshot(Database reader)
    : reader_(std::move(reader)),
      keep_(reader_.isOpen() ? reader_.connection() : QSqlDatabase()),
      engine_(dbengine::of(reader_)) {
  reader_.interruptWhen(&stop_);
  thread_ = std::thread([this] { loop(); });
  {
    std::lock_guard<std::mutex> lock(liveLock());
    live().push_back(this);
    // A reader made after the readers were stopped at an end belongs to a
    // program that goes on (a test's next application, say).
    ended = false;
  }
  stopAllAtEnd();
}

ListSnapshot::~ListSnapshot() {
  {
    std::lock_guard<std::mutex> lock(liveLock());
    live().erase(std::remove(live().begin(), live().end(), this), live().end());
  }
  stop();
}

void ListSnapshot::settle(Read& read, std::optional<QVector<qint64>> ids) {
  if (read.settled_) return;
  read.settled_ = true;
  read.ids_ = std::move(ids);
}

void ListSnapshot::stop() {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    if (quit_) return;
    quit_ = true;
    stop_ = true;
  }
  shared_->cv.notify_all();
  thread_.join();
  {
    // A read asked for and never begun is lost: no wait for it lasts.
    std::lock_guard<std::mutex> lock(shared_->m);
    if (job_) settle(*job_->read, std::nullopt);
    job_.reset();
  }
  shared_->cv.notify_all();
  stop_ = false;
  letGo();
  if (engine_) sqlite3_progress_handler(engine_, 0, nullptr, nullptr);
  engine_ = nullptr;
  keep_ = QSqlDatabase();
  reader_.close();  // the last copy: closed while Qt's SQL module is all there
}

bool ListSnapshot::endBegun() { return ended; }

void ListSnapshot::setReadAfterForTests(std::chrono::milliseconds wait) { readAfterForTests = wait.count(); }

bool ListSnapshot::stopped() const {
  std::lock_guard<std::mutex> lock(shared_->m);
  return quit_;
}

void ListSnapshot::end() {
  {
    std::unique_lock<std::mutex> lock(shared_->m);
    if (job_) {  // held, never read: the hold is let go below
      settle(*job_->read, std::nullopt);
      job_.reset();
    }
    if (reading_) {
      stop_ = true;
      shared_->cv.wait(lock, [&] { return !reading_; });
      stop_ = false;
    }
  }
  shared_->cv.notify_all();
  letGo();
}

void ListSnapshot::finish() {
  std::unique_lock<std::mutex> lock(shared_->m);
  if (job_) shared_->wanted = std::max(shared_->wanted, job_->read->number_);
  shared_->cv.notify_all();
  // The thread takes a job that is wanted at once, and settles it however
  // its read ends; a stop settles it too.
  shared_->cv.wait(lock, [&] { return quit_ || (!job_ && !reading_); });
}

bool ListSnapshot::hold() {
  end();
  if (!engine_) return false;
  // The read transaction starts at its first read, here.
  if (sqlite3_exec(engine_, "BEGIN; PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  letGo();
  return false;
}

void ListSnapshot::letGo() {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    heldFor_ = 0;
  }
  if (!engine_ || sqlite3_get_autocommit(engine_)) return;
  if (sqlite3_exec(engine_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(engine_, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 ListSnapshot::count(const Query& q) {
  if (!engine_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
  sqlite3_stmt* st = nullptr;
  const auto failed = [&] {
    const QString why = QString::fromUtf8(sqlite3_errmsg(engine_));
    sqlite3_finalize(st);
    return DbError(DbErrorKind::Other, why);
  };
  if (sqlite3_prepare_v2(engine_, q.countSql().toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) throw failed();
  try {
    dbengine::bind(st, q.binds);
  } catch (const DbError&) {
    sqlite3_finalize(st);
    throw;
  }
  if (sqlite3_step(st) != SQLITE_ROW) throw failed();
  const qint64 n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

std::shared_ptr<ListSnapshot::Read> ListSnapshot::read(const Query& q, const QString& orderBy) {
  Query ordered = q;
  ordered.orderBy = orderBy;
  // Asked right after hold(): the thread reads nothing now.
  const bool held = engine_ && !sqlite3_get_autocommit(engine_);
  std::lock_guard<std::mutex> lock(shared_->m);
  if (quit_) return nullptr;
  if (job_) settle(*job_->read, std::nullopt);  // replaced before its read began
  std::shared_ptr<Read> read(new Read(shared_, ++lastNumber_));
  heldFor_ = held ? read->number_ : 0;
  job_ = Job{read, ordered.selectSql(QStringLiteral("[id]")), q.binds, std::chrono::steady_clock::now() + readAfter()};
  shared_->cv.notify_all();
  return read;
}

std::shared_ptr<ListSnapshot::Read> ListSnapshot::lostRead() {
  std::shared_ptr<Read> read(new Read(std::make_shared<Shared>(), 0));
  read->settled_ = true;
  return read;
}

bool ListSnapshot::Read::settled() const {
  std::lock_guard<std::mutex> lock(shared_->m);
  return settled_;
}

std::optional<QVector<qint64>> ListSnapshot::Read::ids() const {
  std::unique_lock<std::mutex> lock(shared_->m);
  shared_->wanted = std::max(shared_->wanted, number_);
  shared_->cv.notify_all();
  shared_->cv.wait(lock, [&] { return settled_; });
  return ids_;
}

void ListSnapshot::loop() {
  std::unique_lock<std::mutex> lock(shared_->m);
  for (;;) {
    shared_->cv.wait(lock, [&] { return quit_ || job_.has_value(); });
    if (quit_) break;
    const std::shared_ptr<Read> read = job_->read;
    const auto due = job_->due;
    shared_->cv.wait_until(lock, due, [&] {
      return quit_ || !job_ || job_->read != read || shared_->wanted >= read->number_;
    });
    if (quit_) break;  // the end has begun: no read begins (stop() settles the job)
    if (!job_ || job_->read != read) continue;  // ended before its read began
    const Job job = std::move(*job_);
    job_.reset();
    reading_ = true;
    lock.unlock();

    QVector<qint64> ids;
    sqlite3_stmt* st = nullptr;
    bool ok = false;
    {
      std::lock_guard<std::mutex> engine(engineLock_);
      ok = sqlite3_prepare_v2(engine_, job.sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
      if (ok) {
        try {
          dbengine::bind(st, job.binds);
        } catch (const DbError&) {
          ok = false;
        }
      }
    }
    // In turns, so that a page wanted meanwhile is read in between.
    int rc = SQLITE_ROW;
    while (ok && rc == SQLITE_ROW) {
      std::lock_guard<std::mutex> engine(engineLock_);
      for (int n = 0; n < kIdsPerTurn && (rc = sqlite3_step(st)) == SQLITE_ROW; ++n)
        ids.append(sqlite3_column_int64(st, 0));
    }
    ok = ok && rc == SQLITE_DONE;
    {
      std::lock_guard<std::mutex> engine(engineLock_);
      sqlite3_finalize(st);
      letGo();
    }

    lock.lock();
    reading_ = false;
    settle(*job.read, ok ? std::optional<QVector<qint64>>(std::move(ids)) : std::nullopt);
    shared_->cv.notify_all();
  }
}

std::optional<QVector<qint64>> ListSnapshot::idsInHeldState(const Read& read, const Query& q, const QString& orderBy,
                                                            int first, int count) {
  std::lock_guard<std::mutex> engine(engineLock_);
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    if (quit_ || !engine_ || read.shared_ != shared_ || read.settled_ || heldFor_ != read.number_)
      return std::nullopt;
  }
  Query ordered = q;
  ordered.orderBy = orderBy;
  const QByteArray sql = (ordered.selectSql(QStringLiteral("[id]")) + QStringLiteral(" LIMIT ? OFFSET ?")).toUtf8();
  QVariantList binds = q.binds;
  binds << count << first;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(engine_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return std::nullopt;
  }
  QVector<qint64> ids;
  int rc = SQLITE_DONE;
  try {
    dbengine::bind(st, binds);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.append(sqlite3_column_int64(st, 0));
  } catch (const DbError&) {
    rc = SQLITE_ERROR;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return std::nullopt;
  return ids;
}
