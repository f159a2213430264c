#pragma once
// A database check running on a thread of its own, with its own connection
// to the track database, so that the windows stay responsive while files are
// tested and measured. Its reports arrive on the thread that started it.
//
// Qt's connections cannot move between threads, so the run opens its own
// there; the side files another program left are taken over before, on the
// window thread (ownconnections::readyForWriting). While its thread has the
// file open, a refusal of another window's take-over names the run's window.
#include "core/HeldBy.h"
#include "tracklist/DatabaseCheck.h"

#include <QObject>
#include <atomic>

class QThread;

class DatabaseCheckRun : public QObject {
  Q_OBJECT
 public:
  // title: the window a refusal names while the run has the file open.
  DatabaseCheckRun(const QString& trackDatabase, const dbcheck::Options& options, const QString& title,
                   QObject* parent = nullptr);
  // Stops and waits for the thread (after the track at hand).
  ~DatabaseCheckRun() override;

  // On the window thread: makes the file ready for the run's writes, then
  // starts its thread. Throws DbError with the refusal of the moment, before
  // anything runs, where the station cannot write the file.
  void start();
  // From start() until finished() is emitted.
  bool isRunning() const { return thread_ != nullptr; }
  // Ends the run after the track at hand; finished() follows.
  void requestStop() { stop_ = true; }
  // Ends the run and waits for its thread; no report follows.
  void stopAndWait();

 signals:
  void phaseStarted(dbcheck::Phase phase);
  void progress(qint64 done, qint64 total);
  // error: the report of a failure (outcome then Stopped); empty otherwise.
  void finished(dbcheck::Outcome outcome, const QString& error);

 private:
  void work();

  QString path_;
  dbcheck::Options options_;
  QThread* thread_ = nullptr;
  std::atomic<bool> stop_{false};
  bool silenced_ = false;  // stopAndWait: the report still on its way is dropped
  std::atomic<bool> opened_{false};  // the run's thread has the file open
  heldby::Entry named_;
};
