#pragma once
// A scripted CD writer: answers with the values a test sets, records every
// call in order, and runs a test's hooks inside its calls so that a test can
// raise notifications where a real recorder would.
#include "cdwriter/CdWriter.h"

#include <QStringList>
#include <functional>

struct FakeScript {
  int type = cdwriter::kCdR;
  int status = cdwriter::kBlank;
  qint64 used = 0;
  qint64 bytesPerTrack = 10 * 1024 * 1024;
  qint64 estimateExtra = 0;  // added to the estimate, as if tracks were listed
  QStringList recorders{QStringLiteral("Fake recorder")};
  QList<int> speeds{16, 8};
  std::function<void(cdwriter::CdWriter&)> onInitialize;
  std::function<void(cdwriter::CdWriter&)> onRefresh;
  std::function<void()> onUninitialize;
};

class FakeCdWriter : public cdwriter::CdWriter {
  Q_OBJECT
 public:
  explicit FakeCdWriter(FakeScript script) : s_(std::move(script)) {}

  // What was called, in order: "initialize", "option 1", "refresh", "clear",
  // "add <path>", "estimate", "eject", "write <speed>", "erase quick|full",
  // "choose <i>", "uninitialize".
  QStringList log;
  QStringList tracks;  // the writer's own track list
  int operation = cdwriter::kIdle;
  FakeScript& script() { return s_; }

  void ejectDisc() override { log << QStringLiteral("eject"); }
  void refreshMedia() override {
    log << QStringLiteral("refresh");
    if (s_.onRefresh) s_.onRefresh(*this);
  }
  void addTrack(const QString& path) override {
    log << QStringLiteral("add ") + path;
    tracks << path;
  }
  void clearTracks() override {
    log << QStringLiteral("clear");
    tracks.clear();
  }
  qint64 estimatedWriteSize() override { return tracks.size() * s_.bytesPerTrack + s_.estimateExtra; }
  void setWriterOption(int option) override { log << QStringLiteral("option %1").arg(option); }
  int currentOperation() const override { return operation; }
  int discType() const override { return s_.type; }
  int discStatus() const override { return s_.status; }
  qint64 usedSpace() const override { return s_.used; }
  void initializeWriter() override {
    log << QStringLiteral("initialize");
    if (s_.onInitialize) s_.onInitialize(*this);
  }
  void uninitializeWriter() override {
    log << QStringLiteral("uninitialize");
    if (s_.onUninitialize) s_.onUninitialize();
  }
  QStringList recorderNames() const override { return s_.recorders; }
  int currentRecorder() const override { return s_.recorders.isEmpty() ? -1 : chosen_; }
  void chooseRecorder(int index) override {
    log << QStringLiteral("choose %1").arg(index);
    chosen_ = index;
  }
  QList<int> writeSpeeds() const override { return s_.speeds; }
  void writeDisc(int speed) override {
    log << QStringLiteral("write %1").arg(speed);
    operation = cdwriter::kWriting;
  }
  void eraseDisc(bool quick) override {
    log << (quick ? QStringLiteral("erase quick") : QStringLiteral("erase full"));
    operation = cdwriter::kErasing;
  }
  qint64 capacity() const override { return 0; }
  QStringList discInfo() const override { return {QStringLiteral("Fake line")}; }

  // Ends the run under way as a recorder does.
  void endRun(bool ok) {
    operation = cdwriter::kIdle;
    emit operationEnded(ok);
    emit mediaChange();
  }

 private:
  FakeScript s_;
  int chosen_ = 0;
};
