/*
 * Drives real CD recorders through libburn for RecorderWriter. scan starts the library, limits the
 * search to any given addresses and keeps only bus drives that write CD-R or CD-RW; take grabs one
 * of them, and readMedium and mediumChanged compare the disc's status and profile with what was
 * last seen. startWrite builds a one-session disc of audio tracks, each fed by a PcmSource behind
 * a libburn fifo, and keeps the disc and options until finishRun frees them. pollRun reports
 * progress until the drive is idle, and each failure text comes from libburn's queued messages,
 * which forgetMessages clears before each step.
 */
#include "cdwriter/BurnRecorder.h"

#include "sound/CdAudio.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libburn/libburn.h>
#include <memory>

using namespace burn;

namespace cdwriter {
namespace {

constexpr double kCdSpeedKb = 176.4;  // 1x CD in 1000 bytes a second

// Drops what libburn queued earlier, so that a report holds only its own run.
void forgetMessages() {
  int code = 0, osErrno = 0;
  char text[BURN_MSGS_MESSAGE_LEN];
  char severity[80];
  // No message ranks as high as NEVER, so the call hands out none and drops the older ones queued
  // below it.
  char never[] = "NEVER";
  burn_msgs_obtain(never, &code, text, &osErrno, severity);
}

// libburn's own account of what went wrong, or `fallback` when it gives none.
QString libburnText(const QString& fallback) {
  QStringList lines;
  int code = 0, osErrno = 0;
  char text[BURN_MSGS_MESSAGE_LEN];
  char severity[80];
  char sorry[] = "SORRY";
  // Takes the queued messages of SORRY or worse one at a time; a text that repeats is kept once.
  while (burn_msgs_obtain(sorry, &code, text, &osErrno, severity) > 0) {
    const QString line = QString::fromLocal8Bit(text).trimmed();
    if (!line.isEmpty() && !lines.contains(line)) lines << line;
  }
  return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\n'));
}

// --- one track's sound, as libburn reads it --------------------------------
// Opened when libburn first asks (on its own thread), given sector by sector,
// made up with silence to the size announced before the write.

struct PcmSource {
  QString path;
  // Bytes the track must deliver, announced before the write; libburn may change it through
  // pcmSetSize.
  off_t size = 0;
  // Bytes handed to libburn so far; reading stops once this reaches size.
  off_t given = 0;
  // Once set, every later read returns -1.
  bool failed = false;
  std::unique_ptr<sound::CdAudioStream> stream;
};

PcmSource* pcm(burn_source* s) { return static_cast<PcmSource*>(s->data); }

// Fills up to `size` bytes and returns how many; once `given` reaches `size` it returns 0. The
// stream opens on the first call, on libburn's thread.
int pcmRead(burn_source* s, unsigned char* buffer, int size) {
  PcmSource* p = pcm(s);
  if (p->failed) return -1;
  if (!p->stream) {
    p->stream = sound::CdAudioStream::open(p->path);
    if (!p->stream) {
      p->failed = true;
      return -1;
    }
  }
  int done = 0;
  while (done < size && p->given < p->size) {
    // Bounded by both the room left in the buffer and the track left: a 2352-byte request with
    // 1000 track bytes left asks for 1000.
    const qint64 want = std::min<qint64>(size - done, p->size - p->given);
    qint64 got = p->stream->read(reinterpret_cast<char*>(buffer) + done, want);
    if (got < 0) {
      p->failed = true;
      return -1;
    }
    // The sound ended before the announced size: the rest is silence, so the track still fills its
    // sectors.
    if (got == 0) {
      std::memset(buffer + done, 0, static_cast<size_t>(want));
      got = want;
    }
    done += static_cast<int>(got);
    p->given += got;
  }
  return done;
}

off_t pcmSize(burn_source* s) { return pcm(s)->size; }
int pcmSetSize(burn_source* s, off_t size) {
  pcm(s)->size = size;
  return 1;
}
void pcmFree(burn_source* s) { delete pcm(s); }
// Cancelling needs no work here; the stream goes with the PcmSource.
int pcmCancel(burn_source*) { return 1; }

burn_source* newPcmSource(const QString& path, off_t size) {
  // libburn frees the struct itself (free()) once the last reference goes.
  auto* s = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
  // A failed allocation yields null, which startWrite treats as a failed track.
  if (!s) return nullptr;
  // This reference belongs to the caller, which releases it once the fifo holds the source.
  s->refcount = 1;
  s->read = nullptr;  // version 1: read_xt reads
  s->version = 1;
  s->read_xt = pcmRead;
  s->cancel = pcmCancel;
  s->get_size = pcmSize;
  s->set_size = pcmSetSize;
  s->free_data = pcmFree;
  // Deleted by pcmFree when libburn frees the source.
  s->data = new PcmSource{path, size, 0, false, nullptr};
  return s;
}

// Profile 0 reads as no disc; any profile not listed counts as kOtherDisc.
int discTypeOf(int profile) {
  switch (profile) {
    case 0x00: return kNoDisc;
    case 0x08:
    case 0x09: return kCdR;
    case 0x0a: return kCdRw;
    case 0x12: return kDvdRam;
    default: return kOtherDisc;
  }
}

}  // namespace

BurnRecorder::BurnRecorder(QStringList onlyAddresses, QObject* parent)
    : RecorderWriter(parent), only_(std::move(onlyAddresses)) {}

BurnRecorder::~BurnRecorder() { uninitializeWriter(); }

QStringList BurnRecorder::scan() {
  if (!burn_initialize()) {
    fail(kRecorderText, QStringLiteral("The CD recording library cannot start"));
    return {};
  }
  library_ = true;
  // Messages of SORRY or worse are queued for libburnText; none are printed.
  char queue[] = "SORRY", print[] = "NEVER", prefix[] = "quarnel : ";
  burn_msgs_set_severities(queue, print, prefix);
  for (const QString& a : only_) {
    QByteArray adr = QFile::encodeName(a);
    // The whitelist restricts the scan to these addresses and is cleared after it, so later scans
    // see every drive.
    burn_drive_add_whitelist(adr.data());
  }
  int rc = 0;
  // The scan is repeated while it returns 0; a negative result is a failure.
  while ((rc = burn_drive_scan(&infos_, &count_)) == 0) {
  }
  burn_drive_clear_whitelist();
  if (rc < 0) {
    fail(kRecorderText, libburnText(QStringLiteral("The search for recorders failed")));
    return {};
  }
  QStringList names;
  for (unsigned i = 0; i < count_; ++i) {
    burn_drive_info& info = infos_[i];
    // Only recorders of CDs on a bus; a drive that cannot write is let go at once.
    if (burn_drive_get_drive_role(info.drive) != 1 || !(info.write_cdr || info.write_cdrw)) {
      // A dropped drive keeps its slot in infos_, so recorders_ maps each name's position to its
      // infos_ index.
      burn_drive_info_forget(&info, 0);
      continue;
    }
    char adr[BURN_DRIVE_ADR_LEN] = {};
    burn_drive_d_get_adr(info.drive, adr);
    names << QStringLiteral("%1 %2 (%3)")
                 .arg(QString::fromLatin1(info.vendor).trimmed(), QString::fromLatin1(info.product).trimmed(),
                      QString::fromLocal8Bit(adr));
    recorders_ << static_cast<int>(i);
  }
  return names;
}

bool BurnRecorder::take(int index) {
  forgetMessages();
  // `index` is a position in the list scan returned.
  burn_drive* d = infos_[recorders_[index]].drive;
  if (burn_drive_grab(d, 0) != 1) {
    fail(kRecorderText, libburnText(QStringLiteral("The recorder cannot be opened")));
    return false;
  }
  drive_ = d;
  // -1 matches no real status, so the next mediumChanged reports a change.
  seenStatus_ = seenProfile_ = -1;
  return true;
}

void BurnRecorder::giveBack() {
  if (drive_) burn_drive_release(drive_, 0);
  drive_ = nullptr;
}

void BurnRecorder::shutDown() {
  if (infos_) burn_drive_info_free(infos_);
  infos_ = nullptr;
  count_ = 0;
  recorders_.clear();
  if (library_) burn_finish();
  library_ = false;
}

bool BurnRecorder::readMedium(Medium& m) {
  m = {};
  forgetMessages();
  if (burn_drive_re_assess(drive_, 0) <= 0) {
    // -2 marks a failed reading: mediumChanged then stays quiet while the readings keep failing.
    seenStatus_ = seenProfile_ = -2;
    fail(kRecorderText, libburnText(QStringLiteral("The disc cannot be read")));
    return false;
  }
  const burn_disc_status status = burn_disc_get_status(drive_);
  int profile = 0;
  char name[80] = {};
  burn_disc_get_profile(drive_, &profile, name);
  seenStatus_ = status;
  seenProfile_ = profile;
  qint64 used = 0;
  switch (status) {
    case BURN_DISC_BLANK: m.status = kBlank; break;
    case BURN_DISC_APPENDABLE: m.status = kOpen; break;
    case BURN_DISC_FULL: m.status = kClosed; break;
    default: return true;  // no disc, or one that is not ready: no disc
  }
  m.type = discTypeOf(profile);
  // A blank disc counts no used sectors.
  if (status != BURN_DISC_BLANK) {
    if (burn_disc* disc = burn_drive_get_disc(drive_)) {
      used = burn_disc_get_sectors(disc);
      burn_disc_free(disc);
    }
  }
  m.usedBytes = used * kSectorBytes;
  // Free bytes become whole sectors: 100000 used and 204800000 bytes free give 200000 sectors.
  m.capacitySectors = used + burn_disc_available_space(drive_, nullptr) / kSectorBytes;
  return true;
}

bool BurnRecorder::mediumChanged() {
  const int status = seenStatus_, profile = seenProfile_;
  if (burn_drive_re_assess(drive_, 0) <= 0) {
    // Messages of the failed assessment are dropped so that a later report does not repeat them.
    forgetMessages();
    return status != -2;
  }
  int now = 0;
  char name[80] = {};
  burn_disc_get_profile(drive_, &now, name);
  return burn_disc_get_status(drive_) != status || now != profile;
}

void BurnRecorder::eject() {
  forgetMessages();
  // Released with the tray ejected, then grabbed again so drive_ stays usable.
  burn_drive_release(drive_, 1);
  if (burn_drive_grab(drive_, 0) != 1)
    fail(kRecorderText, libburnText(QStringLiteral("The recorder cannot be opened after the eject")));
  seenStatus_ = seenProfile_ = -1;
}

QList<int> BurnRecorder::writeSpeeds() const {
  QList<int> speeds;
  if (!drive_) return speeds;
  burn_speed_descriptor* list = nullptr;
  if (burn_drive_get_speedlist(drive_, &list) <= 0) return speeds;
  for (burn_speed_descriptor* s = list; s; s = s->next) {
    // kB/s to a CD speed factor: 7056 / 176.4 gives 40. Zeros and repeats are skipped; the list is
    // sorted fastest first.
    const int x = static_cast<int>(std::lround(s->write_speed / kCdSpeedKb));
    if (x > 0 && !speeds.contains(x)) speeds << x;
  }
  burn_drive_free_speedlist(&list);
  std::sort(speeds.begin(), speeds.end(), std::greater<int>());
  return speeds;
}

QStringList BurnRecorder::discInfo() const {
  QStringList out;
  if (!drive_) return out;
  char adr[BURN_DRIVE_ADR_LEN] = {};
  burn_drive_d_get_adr(drive_, adr);
  out << QStringLiteral("Device: %1").arg(QString::fromLocal8Bit(adr));
  int profile = 0;
  char name[80] = {};
  if (burn_disc_get_profile(drive_, &profile, name) == 1 && profile != 0)
    out << QStringLiteral("Medium: %1 (profile 0x%2)").arg(QString::fromLatin1(name)).arg(profile, 2, 16, QLatin1Char('0'));
  out << QStringLiteral("Erasable: %1").arg(burn_disc_erasable(drive_) ? QStringLiteral("yes") : QStringLiteral("no"));
  return out;
}

bool BurnRecorder::startWrite(const QList<Track>& tracks, int speed) {
  forgetMessages();
  burn_disc* disc = burn_disc_create();
  burn_session* session = burn_session_create();
  burn_disc_add_session(disc, session, BURN_POS_END);
  runBytes_ = 0;
  bool ok = true;
  for (const Track& t : tracks) {
    // The size announced to libburn, which pcmRead pads with silence to reach.
    const off_t bytes = t.sectors * sound::kCdSectorBytes;
    burn_track* track = burn_track_create();
    burn_track_define_data(track, 0, 0, 1, BURN_AUDIO);
    burn_track_set_pregap_size(track, static_cast<int>(kPregapSectors), 0);
    burn_source* pcmSource = newPcmSource(t.path, bytes);
    // A fifo of 1024 chunks of one sector each sits between libburn and the decoding.
    burn_source* fifo = pcmSource ? burn_fifo_source_new(pcmSource, sound::kCdSectorBytes, 1024, 0) : nullptr;
    ok = fifo && burn_track_set_source(track, fifo) == BURN_SOURCE_OK && burn_track_set_size(track, bytes) > 0 &&
         burn_session_add_track(session, track, BURN_POS_END) > 0;
    // Only this function's references go here; the track and session keep what they took.
    if (fifo) burn_source_free(fifo);
    if (pcmSource) burn_source_free(pcmSource);
    burn_track_free(track);
    // On failure the loop stops; runBytes_ counts only tracks that were added.
    if (!ok) break;
    runBytes_ += bytes;
  }
  burn_session_free(session);
  if (!ok) {
    burn_disc_free(disc);
    fail(kRecorderText, libburnText(QStringLiteral("The tracks cannot be prepared for the recorder")));
    return false;
  }

  burn_write_opts* opts = burn_write_opts_new(drive_);
  burn_write_opts_set_multi(opts, 0);  // one closed session
  burn_write_opts_set_simulate(opts, 0);
  burn_write_opts_set_underrun_proof(opts, 1);
  // A factor becomes kB/s, rounded up: 40 gives 7056; 0 leaves the choice to the drive.
  burn_drive_set_speed(drive_, 0, speed > 0 ? static_cast<int>(std::ceil(speed * kCdSpeedKb)) : 0);
  char reasons[BURN_REASONS_LEN] = {};
  // libburn's reasons become the fallback text when no message is queued.
  if (burn_precheck_write(opts, disc, reasons, 0) <= 0 ||
      burn_write_opts_auto_write_type(opts, disc, reasons, 0) == BURN_WRITE_NONE) {
    burn_write_opts_free(opts);
    burn_disc_free(disc);
    fail(kRecorderText, libburnText(QString::fromLocal8Bit(reasons).trimmed()));
    return false;
  }
  // The write runs on libburn's own thread; pollRun follows it, and disc_ and opts_ must live
  // until finishRun.
  burn_disc_write(opts, disc);
  disc_ = disc;
  opts_ = opts;
  return true;
}

bool BurnRecorder::startErase(bool quick) {
  forgetMessages();
  burn_drive_re_assess(drive_, 0);
  const burn_disc_status status = burn_disc_get_status(drive_);
  if ((status != BURN_DISC_FULL && status != BURN_DISC_APPENDABLE) || !burn_disc_erasable(drive_)) {
    fail(kRecorderText, libburnText(QStringLiteral("The disc cannot be erased")));
    return false;
  }
  // With no byte total, pollRun measures an erase by sectors.
  runBytes_ = 0;
  burn_disc_erase(drive_, quick ? 1 : 0);
  return true;
}

RecorderWriter::RunState BurnRecorder::pollRun() {
  RunState s;
  burn_progress p{};
  if (burn_drive_get_status(drive_, &p) != BURN_DRIVE_IDLE) {
    // Progress stays below 100 until the drive is idle: 350 MB buffered of 700 MB gives 50.
    if (runBytes_ > 0)
      s.percent = static_cast<int>(std::min<qint64>(99, p.buffered_bytes * 100 / runBytes_));
    else if (p.sectors > 0)
      s.percent = std::min(99, static_cast<int>(qint64(p.sector) * 100 / p.sectors));
    return s;
  }
  s.done = true;
  s.ok = burn_drive_wrote_well(drive_) == 1;
  if (!s.ok) s.error = libburnText(QStringLiteral("The recorder reports that the run failed"));
  return s;
}

void BurnRecorder::finishRun() {
  freeRun();
  // Taken again, so that the recorder shows the disc as it now is.
  burn_drive_release(drive_, 0);
  // The result is ignored here; a failed grab shows when the disc is next read.
  burn_drive_grab(drive_, 0);  // a failure shows at the next reading of the disc
  seenStatus_ = seenProfile_ = -1;
}

void BurnRecorder::freeRun() {
  if (opts_) burn_write_opts_free(opts_);
  if (disc_) burn_disc_free(disc_);
  // Nulled so that a second call frees nothing twice.
  opts_ = nullptr;
  disc_ = nullptr;
}

}  // namespace cdwriter
