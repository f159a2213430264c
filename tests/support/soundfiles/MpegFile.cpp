/*
 * Builds an MPEG audio file of a chosen frame count from a fixture's frames. The fixture is walked
 * header by header with frameSize, stopping at the first bytes that are not a usable frame or at a
 * frame cut short; writeMpegFrames then writes the kept frames cyclically.
 */
#include "MpegFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

// Size in bytes of the MPEG-1 Layer II or III frame whose header starts at p; 0 when it is none.
int frameSize(const unsigned char* p) {
  static const int kLayer2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static const int kLayer3[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates[] = {44100, 48000, 32000, 0};
  if (p[0] != 0xff || (p[1] & 0xf8) != 0xf8) return 0;  // sync and MPEG-1
  // Layer bits 01 give 3 and 10 give 2; any other layer finds no bitrate below and ends the walk.
  const int layer = 4 - ((p[1] >> 1) & 3);
  const int index = p[2] >> 4;
  const int rate = kRates[(p[2] >> 2) & 3];
  const int kbps = layer == 2 ? kLayer2[index] : layer == 3 ? kLayer3[index] : 0;
  if (kbps == 0 || rate == 0) return 0;
  // Integer division, then the padding bit: 128 kbps at 44100 Hz gives 18432000 / 44100 = 417
  // bytes, or 418 with padding.
  return 144 * kbps * 1000 / rate + ((p[2] >> 1) & 1);
}

bool isEncoderTag(const QByteArray& frame) { return frame.contains("Info") || frame.contains("Xing"); }

}  // namespace

bool writeMpegFrames(const QString& fixture, const QString& path, int frames) {
  QFile in(fixture);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = in.readAll();
  QList<QByteArray> audio;
  for (int at = 0; at + 4 <= data.size();) {
    const int size = frameSize(reinterpret_cast<const unsigned char*>(data.constData()) + at);
    if (size == 0 || at + size > data.size()) break;
    const QByteArray frame = data.mid(at, size);
    // Only a first frame at offset 0 that holds an Info or Xing marker is dropped.
    if (!(audio.isEmpty() && at == 0 && isEncoderTag(frame))) audio << frame;
    at += size;
  }
  if (audio.isEmpty()) return false;
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Frames are taken in turn: with 30 audio frames, the 31st frame written is the first one again.
  for (int i = 0; i < frames; ++i)
    if (out.write(audio[i % audio.size()]) < 0) return false;
  return out.flush();
}
