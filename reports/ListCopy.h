#pragma once
// The copy of the track list into the print database, on a thread of its own
// with its own connections, so that the windows stay responsive while a long
// list is copied. A stop ends it rolled back; `ended` comes in every case, on
// the thread that started it. While its thread has the track database open,
// a refusal of another window's take-over of the side files names the
// copy's window.
#include "core/HeldBy.h"
#include "reports/PrintDatabase.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

class ListCopy : public QObject {
  Q_OBJECT
 public:
  // title: the window a refusal names while the copy reads the track database.
  ListCopy(QString printDatabase, printdb::ListRows list, const QString& title, QObject* parent = nullptr);
  ~ListCopy() override;  // stops a copy under way and waits for it

  // On the window thread.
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
  // The copy's thread has the track database open; it outlives the thread.
  std::shared_ptr<std::atomic_bool> reading_ = std::make_shared<std::atomic_bool>(false);
  heldby::Entry named_;
};
