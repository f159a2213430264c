#include "reports/ListCopy.h"

#include "core/Database.h"

#include <QThread>

ListCopy::ListCopy(QString printDatabase, printdb::ListRows list, QObject* parent)
    : QObject(parent), printDatabase_(std::move(printDatabase)), list_(std::move(list)) {}

ListCopy::~ListCopy() {
  if (!thread_) return;
  stop_ = true;
  thread_->wait();
  delete thread_;
}

void ListCopy::start() {
  if (thread_) return;
  stop_ = false;
  auto outcome = std::make_shared<Outcome>();
  outcome_ = outcome;
  // The thread reads only its own copies and the stop flag, which outlives it.
  thread_ = QThread::create([outcome, path = printDatabase_, list = list_, stop = &stop_] {
    try {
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
