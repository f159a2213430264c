#include "reports/ListCopy.h"

#include "core/Database.h"
#include "core/OwnConnections.h"
#include "core/SideFiles.h"

#include <QThread>

namespace {

// The copy only reads the track database. Where this station may write it,
// side files another program left are taken over first, as by a writer, so
// that the copy's read does not keep the program's own writers out while it
// lasts; where that cannot be, the copy reads as the file allows and tells
// what its own read meets.
void takeOverWherePossible(const QString& trackDatabase) {
  if (!Database::writableNow(trackDatabase)) return;
  try {
    ownconnections::readyForWriting(trackDatabase);
  } catch (const DbError&) {
    // Not now (another program uses the file): the copy reads all the same.
  }
}

}  // namespace

ListCopy::ListCopy(QString printDatabase, printdb::ListRows list, const QString& title, QObject* parent)
    : QObject(parent),
      printDatabase_(std::move(printDatabase)),
      list_(std::move(list)),
      // Asked on the window thread only (heldby); the flag is the thread's word.
      named_(title, [reading = reading_, file = sidefiles::databaseFileOf(list_.trackDatabase)](const QString& f) {
        return reading->load() && f == file;
      }) {}

ListCopy::~ListCopy() {
  if (!thread_) return;
  stop_ = true;
  thread_->wait();
  delete thread_;
}

void ListCopy::start() {
  if (thread_) return;
  takeOverWherePossible(list_.trackDatabase);
  stop_ = false;
  auto outcome = std::make_shared<Outcome>();
  outcome_ = outcome;
  // The thread reads only its own copies and the stop flag, which outlives it.
  thread_ = QThread::create([outcome, path = printDatabase_, list = list_, stop = &stop_, reading = reading_] {
    struct Reading {
      std::atomic_bool& flag;
      explicit Reading(std::atomic_bool& f) : flag(f) { flag = true; }
      ~Reading() { flag = false; }
    };
    try {
      const Reading held(*reading);
      printdb::copyList(path, list, stop);
      outcome->copied = !stop->load();
    } catch (const DbError& e) {
      outcome->cause = e.message();
    } catch (const std::exception& e) {
      outcome->cause = QString::fromStdString(e.what());
    }
  });
  connect(thread_, &QThread::finished, this, &ListCopy::finished, Qt::QueuedConnection);
  thread_->start();
}

void ListCopy::stop() { stop_ = true; }

void ListCopy::finished() {
  if (!thread_) return;
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  const Outcome o = *outcome_;
  emit ended(o.copied, stop_ ? QString() : o.cause);
}
