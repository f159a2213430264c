#pragma once
// What every real recorder shares: the track list with its exact sizes, the
// checks before a write (no silent burn of a list with a missing track, a
// disc that is not blank or too small), the refusals while a run is under way
// or without a recorder, and the timers that follow a run and stand in for
// the medium-change event. A recorder below only finds, reads, writes and
// erases.
#include "cdwriter/CdWriter.h"

#include <QSet>
#include <QTimer>

namespace cdwriter {

class RecorderWriter : public CdWriter {
  Q_OBJECT
 public:
  explicit RecorderWriter(QObject* parent = nullptr);

  void ejectDisc() override;
  void refreshMedia() override;
  void addTrack(const QString& path) override;
  void clearTracks() override;
  qint64 estimatedWriteSize() override;
  void setWriterOption(int option) override { option_ = option; }
  int currentOperation() const override { return operation_; }
  int discType() const override { return medium_.type; }
  int discStatus() const override { return medium_.status; }
  qint64 usedSpace() const override { return medium_.usedBytes; }
  void initializeWriter() override;
  void uninitializeWriter() override;

  QStringList recorderNames() const override { return names_; }
  int currentRecorder() const override { return current_; }
  void chooseRecorder(int index) override;
  void writeDisc(int speed) override;
  void eraseDisc(bool quick) override;
  qint64 capacity() const override { return medium_.capacitySectors * kSectorBytes; }

  // The timers' periods: a run is followed every 250 ms, the idle medium every 2 s.
  static constexpr int kRunPollMs = 250;
  static constexpr int kIdlePollMs = 2000;

 protected:
  struct Medium {
    int type = kNoDisc;
    int status = kBlank;
    qint64 usedBytes = 0;
    qint64 capacitySectors = 0;
  };
  struct Track {
    QString path;          // as addTrack got it
    qint64 sectors = -1;   // audio sectors; -1: cannot be read
  };
  struct RunState {
    bool done = false;
    int percent = 0;
    bool ok = true;
    QString error;  // when not ok
  };

  // --- the recorder below ---
  // The recorders found (names as the recorder dialog lists them).
  virtual QStringList scan() = 0;
  // Takes recorder `index`; false after reporting why not.
  virtual bool take(int index) = 0;
  virtual void giveBack() = 0;
  // After the last giveBack: lets go of everything the scan found.
  virtual void shutDown() {}
  // Reads the disc; false after reporting why not.
  virtual bool readMedium(Medium& m) = 0;
  virtual void eject() = 0;
  // Starts a run; false after reporting why not. Tracks are all readable.
  virtual bool startWrite(const QList<Track>& tracks, int speed) = 0;
  virtual bool startErase(bool quick) = 0;
  // How the run stands; once done, finishRun follows.
  virtual RunState pollRun() = 0;
  virtual void finishRun() {}
  // True when the disc seems to have changed since it was last read.
  virtual bool mediumChanged() = 0;

  void fail(int code, const QString& text) { emit errorEx(code, text); }
  bool hasRecorder() const { return current_ >= 0; }
  // From any thread: the run may be over, look now rather than at the next poll.
  void runMayHaveEnded();

 private:
  bool refuseWhenBusyOrAbsent();
  void beginRun(int operation);
  void runTick();
  void idleTick();

  bool initialized_ = false;
  QStringList names_;
  int current_ = -1;
  int option_ = 0;
  int operation_ = kIdle;
  int lastPercent_ = -1;
  Medium medium_;
  QList<Track> tracks_;
  QSet<QString> reported_;  // unreadable paths already reported
  QTimer runTimer_;
  QTimer idleTimer_;
};

}  // namespace cdwriter
