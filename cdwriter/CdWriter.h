#pragma once
// The CD writer of the audio-CD window: a list of sound files to burn as one
// closed audio session, the disc in the chosen recorder, and the write and
// erase runs. Every call is made on the user-interface thread; a failure is
// reported through errorEx, emitted inside the call before it returns (or,
// for a run that ends later, when it ends), never by a return value.
//
// Sizes are bytes of 2048-byte sectors, as the disc counts them: a track
// takes its audio sectors plus a 150-sector pregap, so 702 MB of 2048-byte
// sectors fill an 80-minute disc.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

namespace cdwriter {

// Codes of errorEx.
enum Code {
  kRecorderText = -1,     // the recorder's own text (libburn's messages)
  kCannotReadFile = -2,   // "Cannot read audio file: <path>"
  kTrackUnreadable = -3,  // "Track <n> cannot be read: <path>"
  kNoTracks = -4,         // "No tracks to write"
  kNotBlank = -5,         // "The disc is not blank"
  kTooSmall = -6,         // "The tracks do not fit on the disc"
  kNoRecorder = -101,     // no recorder was found or chosen
  kBusy = -104,           // a write or erase is under way
};

// currentOperation()
enum Operation { kIdle = 0, kErasing = 1, kWriting = 2 };

// discType() and discStatus()
enum DiscType { kNoDisc = 0, kCdR = 1, kCdRw = 2, kDvdRam = 3, kOtherDisc = 4 };
enum DiscStatus { kBlank = 0, kOpen = 1, kClosed = 2 };

constexpr qint64 kSectorBytes = 2048;
constexpr qint64 kPregapSectors = 150;

// The bytes a track of `audioSectors` sectors takes on the disc.
constexpr qint64 trackBytes(qint64 audioSectors) { return (audioSectors + kPregapSectors) * kSectorBytes; }

class CdWriter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // --- what the window calls ---
  virtual void ejectDisc() = 0;
  // Reads the medium again; discType, discStatus and usedSpace then describe it.
  virtual void refreshMedia() = 0;
  virtual void addTrack(const QString& path) = 0;
  virtual void clearTracks() = 0;
  virtual qint64 estimatedWriteSize() = 0;
  virtual void setWriterOption(int option) = 0;
  virtual int currentOperation() const = 0;
  virtual int discType() const = 0;
  virtual int discStatus() const = 0;
  virtual qint64 usedSpace() const = 0;
  // Finds the recorders and takes the first; returns when done.
  virtual void initializeWriter() = 0;
  // Gives the recorder back (waits for a run under way to end).
  virtual void uninitializeWriter() = 0;

  // --- what the dialogs call ---
  virtual QStringList recorderNames() const = 0;
  virtual int currentRecorder() const = 0;  // -1: none
  virtual void chooseRecorder(int index) = 0;
  // Write speeds the recorder offers for the disc, fastest first, as CD
  // speed factors; empty when it names none.
  virtual QList<int> writeSpeeds() const = 0;
  // Starts writing the track list (speed 0: the fastest). A refusal is an
  // errorEx within the call; a run that starts ends with operationEnded.
  virtual void writeDisc(int speed) = 0;
  virtual void eraseDisc(bool quick) = 0;
  bool isBusy() const { return currentOperation() != kIdle; }
  // Bytes the disc holds in all (written or not); 0 without a disc.
  virtual qint64 capacity() const = 0;
  // Bytes still free for writing: none without a disc or on a closed one.
  qint64 freeSpace() const {
    if (discType() == kNoDisc || discStatus() == kClosed) return 0;
    return std::max<qint64>(0, capacity() - usedSpace());
  }
  // What else the recorder tells about itself and its disc, line by line.
  virtual QStringList discInfo() const = 0;

 signals:
  void errorEx(int code, const QString& text);
  void operationProgress(int percent);
  void mediaChange();
  void operationEnded(bool ok);
};

}  // namespace cdwriter
