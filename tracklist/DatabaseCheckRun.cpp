#include "tracklist/DatabaseCheckRun.h"

#include "core/OwnConnections.h"
#include "core/SideFiles.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
// Progress reports come at most this often; the walks themselves never wait for the window.
constexpr qint64 kReportEveryMs = 100;
}  // namespace

DatabaseCheckRun::DatabaseCheckRun(const QString& trackDatabase, const dbcheck::Options& options, const QString& title,
                                   QObject* parent)
    : QObject(parent),
      path_(trackDatabase),
      options_(options),
      // Asked on the window thread only (heldby); the flag is the thread's word.
      named_(title, [this, file = sidefiles::databaseFileOf(trackDatabase)](const QString& databaseFile) {
        return opened_.load() && databaseFile == file;
      }) {}

DatabaseCheckRun::~DatabaseCheckRun() { stopAndWait(); }

void DatabaseCheckRun::start() {
  if (thread_) return;
  // Before the run counts as running: the list's connections, which its
  // hold would keep, go with the others for the take-over.
  ownconnections::readyForWriting(path_);
  stop_ = false;
  silenced_ = false;
  thread_ = QThread::create([this] { work(); });
  thread_->start();
}

void DatabaseCheckRun::stopAndWait() {
  stop_ = true;
  silenced_ = true;
  if (!thread_) return;
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

// On the run's own thread: everything it tells the window goes through queued
// calls, which are dropped when this object is gone.
void DatabaseCheckRun::work() {
  dbcheck::Outcome outcome = dbcheck::Outcome::Stopped;
  QString error;
  QElapsedTimer sinceReport;
  sinceReport.start();
  dbcheck::Callbacks callbacks;
  callbacks.phaseStarted = [this](dbcheck::Phase p) {
    QMetaObject::invokeMethod(this, [this, p] { emit phaseStarted(p); }, Qt::QueuedConnection);
  };
  callbacks.progress = [this, &sinceReport](qint64 done, qint64 total) {
    if (done == total || sinceReport.elapsed() >= kReportEveryMs) {
      sinceReport.restart();
      QMetaObject::invokeMethod(this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
    }
    return !stop_.load();
  };
  struct Opened {
    std::atomic<bool>& flag;
    explicit Opened(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~Opened() { flag = false; }
  };
  try {
    const Opened held(opened_);  // outlives the connection
    const Database db = Database::open(path_);
    outcome = dbcheck::run(db, options_, callbacks);
  } catch (const DbError& e) {
    error = e.message();
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
  }
  QMetaObject::invokeMethod(
      this,
      [this, outcome, error] {
        if (silenced_) return;
        if (thread_) {
          thread_->wait();
          delete thread_;
          thread_ = nullptr;
        }
        emit finished(outcome, error);
      },
      Qt::QueuedConnection);
}
