#pragma once
// The real recorders, through libburn: the CD recorders on the machine's
// buses (never libburn's "stdio:" pseudo-drives, which refuse audio tracks),
// an audio disc written as one closed session in session-at-once mode where
// the recorder offers it (else track at once), the sound decoded in this
// process and fed to libburn as it asks for it. No other program is started.
#include "cdwriter/RecorderWriter.h"

namespace burn {  // libburn declares itself in this namespace for C++
struct burn_drive;
struct burn_drive_info;
struct burn_disc;
struct burn_write_opts;
}  // namespace burn

namespace cdwriter {

class BurnRecorder : public RecorderWriter {
  Q_OBJECT
 public:
  // onlyAddresses: when given, the scan looks at these device addresses only
  // (tests give one that does not exist).
  explicit BurnRecorder(QStringList onlyAddresses = {}, QObject* parent = nullptr);
  ~BurnRecorder() override;

  QList<int> writeSpeeds() const override;
  QStringList discInfo() const override;

 protected:
  QStringList scan() override;
  bool take(int index) override;
  void giveBack() override;
  void shutDown() override;
  bool readMedium(Medium& m) override;
  void eject() override;
  bool startWrite(const QList<Track>& tracks, int speed) override;
  bool startErase(bool quick) override;
  RunState pollRun() override;
  void finishRun() override;
  bool mediumChanged() override;

 private:
  void freeRun();

  QStringList only_;
  bool library_ = false;
  burn::burn_drive_info* infos_ = nullptr;
  unsigned count_ = 0;
  QList<int> recorders_;  // index into infos_ of each recorder found
  burn::burn_drive* drive_ = nullptr;
  burn::burn_disc* disc_ = nullptr;
  burn::burn_write_opts* opts_ = nullptr;
  qint64 runBytes_ = 0;
  int seenStatus_ = -1;
  int seenProfile_ = -1;
};

}  // namespace cdwriter
