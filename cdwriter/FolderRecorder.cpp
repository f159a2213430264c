#include "cdwriter/FolderRecorder.h"

#include "sound/CdAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cdwriter {
namespace {

constexpr int kWavHeaderBytes = 44;
constexpr qint64 kBlockBytes = qint64(sound::kCdSectorBytes) * 448;  // about 1 MB

QByteArray wavHeader(qint64 dataBytes) {
  QByteArray h(kWavHeaderBytes, '\0');
  char* p = h.data();
  auto u32 = [&](int at, quint32 v) { qToLittleEndian(v, p + at); };
  auto u16 = [&](int at, quint16 v) { qToLittleEndian(v, p + at); };
  std::memcpy(p, "RIFF", 4);
  u32(4, static_cast<quint32>(36 + dataBytes));
  std::memcpy(p + 8, "WAVEfmt ", 8);
  u32(16, 16);
  u16(20, 1);  // PCM
  u16(22, 2);
  u32(24, sound::kCdRate);
  u32(28, sound::kCdRate * sound::kCdFrameBytes);
  u16(32, sound::kCdFrameBytes);
  u16(34, 16);
  std::memcpy(p + 36, "data", 4);
  u32(40, static_cast<quint32>(dataBytes));
  return h;
}

QString trackFileName(int number) { return QStringLiteral("%1.wav").arg(number, 2, 10, QLatin1Char('0')); }

// A file that reaches its name only when complete: written under a temporary
// name in the same folder, then renamed over whatever stood there (a link
// included, which is replaced, never followed). Until it is placed, dropping
// it removes the temporary file and leaves the name as it was.
class FileInPlace {
 public:
  FileInPlace(const QString& folder, const QString& name)
      : target_(folder + QLatin1Char('/') + name), tmp_(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX")) {}
  bool open() { return tmp_.open(); }
  bool write(const char* data, qint64 size) { return tmp_.write(data, size) == size; }
  // Completes the temporary file; it keeps its temporary name.
  bool finish() {
    // Readable by all, as a copied file would be (the temporary file is private).
    if (!tmp_.flush() || !tmp_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther))
      return false;
    tmp_.close();
    return true;
  }
  // Renames the finished file to its name.
  bool place() {
    if (std::rename(QFile::encodeName(tmp_.fileName()).constData(), QFile::encodeName(target_).constData()) != 0) {
      renameError_ = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    tmp_.setAutoRemove(false);
    return true;
  }
  QString error() const {
    return QStringLiteral("Cannot write %1: %2").arg(target_, renameError_.isEmpty() ? tmp_.errorString() : renameError_);
  }

 private:
  QString target_;
  QString renameError_;
  QTemporaryFile tmp_;
};

bool isRegularFile(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FolderRecorder::FolderRecorder(const QString& folder, QObject* parent) : RecorderWriter(parent), folder_(folder) {}

FolderRecorder::~FolderRecorder() {
  uninitializeWriter();
  if (worker_.joinable()) worker_.join();
}

QString FolderRecorder::tocPath() const { return folder_ + QStringLiteral("/toc.txt"); }

QByteArray FolderRecorder::tocLine(int number, qint64 sectors, const QString& path) {
  // One track, one line: a line break in a file name becomes a blank.
  QString p = path;
  for (QChar& c : p)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  return QStringLiteral("%1 %2 %3\n").arg(number, 2, 10, QLatin1Char('0')).arg(sectors).arg(p).toUtf8();
}

QList<FolderRecorder::TocEntry> FolderRecorder::parseToc(const QByteArray& text) {
  static const QRegularExpression line(QStringLiteral("^([0-9]{1,3}) ([0-9]{1,9}) (.*)$"));
  QList<TocEntry> out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype end = text.indexOf('\n', from);
    if (end < 0) break;  // an unfinished last line is not read
    const auto m = line.match(QString::fromUtf8(text.mid(from, end - from)));
    if (!m.hasMatch()) break;
    out.append({m.captured(1).toInt(), m.captured(2).toLongLong(), m.captured(3)});
    from = end + 1;
  }
  return out;
}

QStringList FolderRecorder::scan() {
  const QFileInfo f(folder_);
  return f.exists() && f.isDir() ? QStringList{recorderName()} : QStringList{};
}

bool FolderRecorder::take(int) {
  seen_ = tocNow();
  return true;
}

FolderRecorder::Seen FolderRecorder::tocNow() const {
  struct stat st {};
  if (::stat(QFile::encodeName(tocPath()).constData(), &st) != 0) return {};
  return {true, static_cast<qint64>(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool FolderRecorder::mediumChanged() { return !(tocNow() == seen_); }

bool FolderRecorder::readMedium(Medium& m) {
  seen_ = tocNow();
  m = {};
  if (!QFileInfo(folder_).isDir()) return true;  // the disc is gone with its folder
  m.type = kCdRw;
  m.capacitySectors = kCapacitySectors;
  if (!seen_.exists) return true;
  m.status = kClosed;
  QFile toc(tocPath());
  if (toc.open(QIODevice::ReadOnly))
    for (const TocEntry& e : parseToc(toc.read(1 << 20))) m.usedBytes += trackBytes(e.sectors);
  return true;
}

QStringList FolderRecorder::discInfo() const {
  QStringList out{QStringLiteral("Folder: %1").arg(folder_)};
  QFile toc(tocPath());
  if (!toc.open(QIODevice::ReadOnly)) return out;
  for (const TocEntry& e : parseToc(toc.read(1 << 20)))
    out << QStringLiteral("Track %1: %2 sectors, %3").arg(e.number, 2, 10, QLatin1Char('0')).arg(e.sectors).arg(e.path);
  return out;
}

bool FolderRecorder::startWrite(const QList<Track>& tracks, int) {
  totalBytes_ = 0;
  for (const Track& t : tracks) totalBytes_ += kWavHeaderBytes + t.sectors * sound::kCdSectorBytes;
  doneBytes_ = 0;
  error_.clear();
  finished_ = false;
  worker_ = std::thread([this, tracks] {
    writeAll(tracks);
    finished_.store(true, std::memory_order_release);
    runMayHaveEnded();
  });
  return true;
}

void FolderRecorder::writeAll(const QList<Track>& tracks) {
  // Every track is written under a temporary name first; only when all of
  // them are complete do they take their names, and toc.txt comes last. A
  // write that fails part-way thus leaves the folder as it was: the
  // temporary files go when `files` does.
  std::vector<char> block(static_cast<size_t>(kBlockBytes));
  std::vector<std::unique_ptr<FileInPlace>> files;
  QByteArray toc;
  for (int i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    auto stream = sound::CdAudioStream::open(t.path);
    if (!stream) {
      error_ = QStringLiteral("Track %1 cannot be read: %2").arg(i + 1).arg(t.path);
      return;
    }
    // The size announced before the write is the size written.
    const qint64 bytes = t.sectors * sound::kCdSectorBytes;
    auto file = std::make_unique<FileInPlace>(folder_, trackFileName(i + 1));
    if (!file->open() || !file->write(wavHeader(bytes).constData(), kWavHeaderBytes)) {
      error_ = file->error();
      return;
    }
    for (qint64 done = 0; done < bytes;) {
      const qint64 want = std::min(kBlockBytes, bytes - done);
      qint64 got = stream->read(block.data(), want);
      if (got < 0) {
        error_ = QStringLiteral("Track %1 cannot be read: %2").arg(i + 1).arg(t.path);
        return;
      }
      if (got < want) std::memset(block.data() + got, 0, static_cast<size_t>(want - got));
      if (!file->write(block.data(), want)) {
        error_ = file->error();
        return;
      }
      done += want;
      doneBytes_ += want;
    }
    if (!file->finish()) {
      error_ = file->error();
      return;
    }
    doneBytes_ += kWavHeaderBytes;
    toc += tocLine(i + 1, t.sectors, t.path);
    files.push_back(std::move(file));
  }
  FileInPlace tocFile(folder_, QStringLiteral("toc.txt"));
  if (!tocFile.open() || !tocFile.write(toc.constData(), toc.size()) || !tocFile.finish()) {
    error_ = tocFile.error();
    return;
  }
  for (auto& file : files)
    if (!file->place()) {
      error_ = file->error();
      return;
    }
  // Tracks of an earlier disc beyond this one's last do not belong to it.
  removeTrackFiles(static_cast<int>(tracks.size()) + 1);
  if (!error_.isEmpty()) return;
  if (!tocFile.place()) error_ = tocFile.error();
}

bool FolderRecorder::startErase(bool) {
  error_.clear();
  erase();
  finished_ = true;
  runMayHaveEnded();
  return true;
}

void FolderRecorder::erase() {
  removeTrackFiles(1);
  if (!error_.isEmpty()) return;
  // Last: the disc reads blank only when all is gone.
  removeRegularFile(tocPath());
}

void FolderRecorder::removeTrackFiles(int from) {
  static const QRegularExpression trackName(QStringLiteral("^([0-9]{2})\\.wav$"));
  for (const QString& n : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const auto m = trackName.match(n);
    if (!m.hasMatch() || m.captured(1).toInt() < from) continue;
    if (!removeRegularFile(folder_ + QLatin1Char('/') + n)) return;
  }
}

bool FolderRecorder::removeRegularFile(const QString& path) {
  if (!isRegularFile(path)) return true;
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    error_ = QStringLiteral("Cannot delete %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

RecorderWriter::RunState FolderRecorder::pollRun() {
  RunState s;
  if (finished_.load(std::memory_order_acquire)) {
    s.done = true;
    s.ok = error_.isEmpty();
    s.error = error_;
    return s;
  }
  s.percent = totalBytes_ > 0 ? static_cast<int>(std::min<qint64>(99, doneBytes_ * 100 / totalBytes_)) : 0;
  return s;
}

void FolderRecorder::finishRun() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace cdwriter
