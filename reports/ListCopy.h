#pragma once
// The copy of the track list into the print database, on a thread of its own
// with its own connections, so that the windows stay responsive while a long
// list is copied. A stop ends it rolled back; `ended` comes in every case, on
// the thread that started it.
#include "reports/PrintDatabase.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

class ListCopy : public QObject {
  Q_OBJECT
 public:
  ListCopy(QString printDatabase, printdb::ListRows list, QObject* parent = nullptr);
  ~ListCopy() override;  // stops a copy under way and waits for it

  void start();
  void stop();
  bool running() const { return thread_ != nullptr; }

 signals:
  // copied: the print table holds the list; otherwise `cause` says why not
  // (empty after a stop).
  void ended(bool copied, const QString& cause);

 private:
  struct Outcome {
    bool copied = false;
    QString cause;
  };
  void finished();

  QString printDatabase_;
  printdb::ListRows list_;
  std::atomic_bool stop_{false};
  std::shared_ptr<Outcome> outcome_;
  QThread* thread_ = nullptr;
};
