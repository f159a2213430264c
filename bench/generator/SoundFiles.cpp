/*
 * Writes a folder of short sine-tone WAV files whose names and RIFF tags come from the generator's
 * performer pool and title maker. writeSoundFiles checks and creates the folder and draws a unique
 * name for each file. It then hands each name to writeTone, which computes the samples and writes
 * them with libsndfile.
 */
#include "bench/generator/SoundFiles.h"

#include "bench/generator/NamePool.h"
#include "bench/generator/Random.h"
#include "bench/generator/TrackGenerator.h"
#include "core/CaseFold.h"
#include "core/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cmath>
#include <sndfile.h>
#include <vector>

namespace benchgen {
namespace {

constexpr int kRate = 22050;

void writeTone(const QString& path, double seconds, double frequency, const QString& artist,
               const QString& title, int year) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) throw GeneratorError(QStringLiteral("Cannot write %1: %2").arg(path, sf_strerror(nullptr)));
  const QByteArray a = artist.toUtf8(), t = title.toUtf8(), y = QByteArray::number(year);
  sf_set_string(f, SF_STR_ARTIST, a.constData());
  sf_set_string(f, SF_STR_TITLE, t.constData());
  sf_set_string(f, SF_STR_DATE, y.constData());
  // Frames are truncated: 1.5 s at 22050 Hz gives 33075 samples. The amplitude of 8000 stays well
  // inside the 16-bit range.
  const sf_count_t frames = static_cast<sf_count_t>(seconds * kRate);
  std::vector<short> samples(static_cast<std::size_t>(frames));
  for (sf_count_t i = 0; i < frames; ++i)
    samples[static_cast<std::size_t>(i)] =
        static_cast<short>(8000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kRate));
  const sf_count_t written = sf_writef_short(f, samples.data(), frames);
  // The file is closed before the check, so a short write does not leave it open.
  sf_close(f);
  if (written != frames) throw GeneratorError(QStringLiteral("Cannot write %1 (disk full?)").arg(path));
}

}  // namespace

int writeSoundFiles(const QString& dir, int count, std::uint64_t seed, double shortest) {
  if (count < 0) throw GeneratorError(QStringLiteral("The number of sound files cannot be negative."));
  QDir d(dir);
  // Hidden entries count too, so a folder that holds only dotfiles is refused as well.
  if (d.exists() && !d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
    throw GeneratorError(QStringLiteral("%1 is not empty; choose an empty or new folder.").arg(dir));
  if (!QDir().mkpath(dir)) throw GeneratorError(QStringLiteral("Cannot create the folder %1.").arg(dir));

  Random rnd(seed ^ 0x534F554E44ULL);
  // The pool is clamped to 50..3000 names: 10 files draw from 50 performers, 10000 files from
  // 3000.
  const QStringList performers = performerPool(std::max(50, std::min(count, 3000)), seed);
  QSet<QString> names;
  for (int i = 0; i < count; ++i) {
    QString performer, title, name;
    do {
      performer = performers[rnd.below(static_cast<int>(performers.size()))];
      title = randomTitle(rnd);
      // A '/' would split the path, so it becomes a space. Uniqueness is judged on the case-folded
      // name, so no two files differ only in case. The tags keep the performer and title with
      // their '/' intact.
      name = QString(performer + QStringLiteral(" - ") + title).replace('/', ' ') + QStringLiteral(".wav");
    } while (names.contains(casefold::fold(name)));
    names.insert(casefold::fold(name));
    // The length runs from shortest to under shortest + 2 s, the pitch from 220 to 879 Hz, and the
    // year from 1950 to 2029.
    writeTone(fileutil::join(dir, name), shortest + rnd.unit() * 2.0, 220.0 + rnd.below(660), performer, title,
              static_cast<int>(rnd.between(1950, 2029)));
  }
  return count;
}

}  // namespace benchgen
