#pragma once
// A recorder that burns into a folder (QUARNEL_CD_RECORDER): one "Folder
// recorder" holding an 80-minute CD-RW. A write puts each track as a numbered
// 44.1 kHz 16-bit stereo WAV file (01.wav, 02.wav ...) and then toc.txt, one
// line "NN sectors path" per track; the disc is blank while toc.txt is
// missing and closed once it is there. An erase deletes those files only.
// Nothing is written outside the folder, and every file reaches its name by
// a rename from a temporary one beside it, once every track of the write is
// complete: a write that fails leaves the folder as it was.
#include "cdwriter/RecorderWriter.h"

#include <QByteArray>
#include <atomic>
#include <thread>

namespace cdwriter {

class FolderRecorder : public RecorderWriter {
  Q_OBJECT
 public:
  static constexpr qint64 kCapacitySectors = 359849;
  static QString recorderName() { return QStringLiteral("Folder recorder"); }

  explicit FolderRecorder(const QString& folder, QObject* parent = nullptr);
  ~FolderRecorder() override;

  QList<int> writeSpeeds() const override { return {}; }
  QStringList discInfo() const override;

  struct TocEntry {
    int number = 0;
    qint64 sectors = 0;
    QString path;
  };
  // The lines of a toc.txt, as far as they parse.
  static QList<TocEntry> parseToc(const QByteArray& text);
  static QByteArray tocLine(int number, qint64 sectors, const QString& path);

 protected:
  QStringList scan() override;
  bool take(int index) override;
  void giveBack() override {}
  bool readMedium(Medium& m) override;
  void eject() override {}
  bool startWrite(const QList<Track>& tracks, int speed) override;
  bool startErase(bool quick) override;
  RunState pollRun() override;
  void finishRun() override;
  bool mediumChanged() override;

 private:
  struct Seen {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen tocNow() const;
  QString tocPath() const;
  void writeAll(const QList<Track>& tracks);  // on the worker thread
  void erase();
  // Deletes the track files (NN.wav, regular files only) numbered `from` on;
  // stops at one that cannot be deleted, with error_ set.
  void removeTrackFiles(int from);
  // False, with error_ set, when a regular file at `path` cannot be deleted.
  bool removeRegularFile(const QString& path);

  QString folder_;
  Seen seen_;
  std::thread worker_;
  qint64 totalBytes_ = 0;
  std::atomic<qint64> doneBytes_{0};
  std::atomic<bool> finished_{false};
  QString error_;  // written before finished_ is set
};

}  // namespace cdwriter
