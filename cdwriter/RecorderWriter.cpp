#include "cdwriter/RecorderWriter.h"

#include "sound/CdAudio.h"

#include <QCoreApplication>
#include <QThread>

namespace cdwriter {

RecorderWriter::RecorderWriter(QObject* parent) : CdWriter(parent) {
  runTimer_.setInterval(kRunPollMs);
  idleTimer_.setInterval(kIdlePollMs);
  connect(&runTimer_, &QTimer::timeout, this, &RecorderWriter::runTick);
  connect(&idleTimer_, &QTimer::timeout, this, &RecorderWriter::idleTick);
}

bool RecorderWriter::refuseWhenBusyOrAbsent() {
  if (isBusy()) {
    fail(kBusy, QStringLiteral("The recorder is busy"));
    return true;
  }
  if (!hasRecorder()) {
    medium_ = {};
    fail(kNoRecorder, QStringLiteral("No recorder found"));
    return true;
  }
  return false;
}

void RecorderWriter::initializeWriter() {
  if (initialized_) return;
  initialized_ = true;
  names_ = scan();
  if (!names_.isEmpty() && take(0)) current_ = 0;
  idleTimer_.start();
}

void RecorderWriter::uninitializeWriter() {
  // A stopped burn ruins the disc: a run under way is waited for.
  while (isBusy()) {
    QThread::msleep(50);
    runTick();
  }
  idleTimer_.stop();
  if (hasRecorder()) giveBack();
  current_ = -1;
  if (initialized_) shutDown();
  initialized_ = false;
  names_.clear();
  medium_ = {};
}

void RecorderWriter::chooseRecorder(int index) {
  if (isBusy()) return fail(kBusy, QStringLiteral("The recorder is busy"));
  if (index < 0 || index >= names_.size() || index == current_) return;
  if (hasRecorder()) giveBack();
  current_ = -1;
  medium_ = {};
  if (take(index)) current_ = index;
  emit mediaChange();
}

void RecorderWriter::refreshMedia() {
  if (refuseWhenBusyOrAbsent()) return;
  Medium m;
  readMedium(m);
  medium_ = m;
}

void RecorderWriter::ejectDisc() {
  if (refuseWhenBusyOrAbsent()) return;
  eject();
}

void RecorderWriter::addTrack(const QString& path) {
  Track t{path, -1};
  if (auto sectors = sound::cdSectorsOf(path)) {
    t.sectors = *sectors;
  } else if (!reported_.contains(path)) {
    reported_.insert(path);
    fail(kCannotReadFile, QStringLiteral("Cannot read audio file: %1").arg(path));
  }
  tracks_.append(t);
}

void RecorderWriter::clearTracks() { tracks_.clear(); }

qint64 RecorderWriter::estimatedWriteSize() {
  qint64 total = 0;
  for (const Track& t : tracks_)
    if (t.sectors >= 0) total += trackBytes(t.sectors);
  return total;
}

void RecorderWriter::writeDisc(int speed) {
  if (refuseWhenBusyOrAbsent()) return;
  if (tracks_.isEmpty()) return fail(kNoTracks, QStringLiteral("No tracks to write"));
  // Measured again: a file may have gone or changed since it was listed.
  QList<Track> tracks = tracks_;
  qint64 sectors = 0;
  for (int i = 0; i < tracks.size(); ++i) {
    const auto s = sound::cdSectorsOf(tracks[i].path);
    if (!s) return fail(kTrackUnreadable, QStringLiteral("Track %1 cannot be read: %2").arg(i + 1).arg(tracks[i].path));
    tracks[i].sectors = *s;
    sectors += *s + kPregapSectors;
  }
  Medium m;
  if (!readMedium(m)) return;
  medium_ = m;
  if (m.type != kNoDisc && m.status != kBlank) return fail(kNotBlank, QStringLiteral("The disc is not blank"));
  if (m.type != kNoDisc && sectors > m.capacitySectors)
    return fail(kTooSmall, QStringLiteral("The tracks do not fit on the disc"));
  if (startWrite(tracks, speed)) beginRun(kWriting);
}

void RecorderWriter::eraseDisc(bool quick) {
  if (refuseWhenBusyOrAbsent()) return;
  if (startErase(quick)) beginRun(kErasing);
}

void RecorderWriter::beginRun(int operation) {
  operation_ = operation;
  lastPercent_ = -1;
  idleTimer_.stop();
  runTimer_.start();
}

void RecorderWriter::runTick() {
  if (!isBusy()) return;
  const RunState s = pollRun();
  if (!s.done) {
    if (s.percent != lastPercent_) {
      lastPercent_ = s.percent;
      emit operationProgress(s.percent);
    }
    return;
  }
  // The run is over: the timers stop before anything is reported, since a
  // message box would let them fire again.
  runTimer_.stop();
  finishRun();
  // The last percentage still belongs to the run (an erase's stays an erase's).
  if (s.ok) emit operationProgress(100);
  operation_ = kIdle;
  if (!s.ok) fail(kRecorderText, s.error);
  emit operationEnded(s.ok);
  if (hasRecorder()) idleTimer_.start();
  emit mediaChange();
}

void RecorderWriter::runMayHaveEnded() {
  // Queued to the writer's own thread; dropped if the writer is gone by then.
  QMetaObject::invokeMethod(this, &RecorderWriter::runTick, Qt::QueuedConnection);
}

void RecorderWriter::idleTick() {
  if (isBusy() || !hasRecorder() || !mediumChanged()) return;
  // Not again while the window answers this one (it may show a message).
  idleTimer_.stop();
  emit mediaChange();
  if (!isBusy() && hasRecorder()) idleTimer_.start();
}

}  // namespace cdwriter
