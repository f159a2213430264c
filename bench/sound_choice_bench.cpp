// Choosing a track's sound file in the editor. A 10-minute MP3 chosen with
// "..." (its exact length scanned, the player ready on it, its tags read)
// against copying the same file as cp does: under 3 times the copy. The Yes
// to its tags (performer and genre found or added, the lists read again) on
// 20,000 and 200,000 tracks: no dearer on the large set (ratio under 1.5).
#include "bench/support/BenchData.h"
#include "bench/support/BenchEditor.h"
#include "bench/support/BenchRatios.h"
#include "editor/PreviewPanel.h"
#include "editor/TrackEditorWindow.h"
#include "widgets/Messages.h"
#include "widgets/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <id3v2tag.h>
#include <mpegfile.h>

namespace {

const QString kFixture = QStringLiteral(QUARNEL_FIXTURES "/catalogues/new-cd/pop/sky.mp3");

bool tag(const QString& path, const QString& artist, const QString& genre) {
  TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
  TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
  t->setArtist(TagLib::String(artist.toUtf8().constData(), TagLib::String::UTF8));
  t->setTitle("Bench Titel");
  t->setGenre(TagLib::String(genre.toUtf8().constData(), TagLib::String::UTF8));
  t->setYear(1999);
  return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
}

// An MP3 of `seconds`: the frames of a short catalogue MP3 one after another, tagged.
QString writeMp3(const QString& path, int seconds) {
  QFile in(kFixture);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray frames = in.readAll();  // 96 kbit/s, about 1.58 s
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  const qint64 copies = qMax<qint64>(1, qint64(seconds) * 96000 / 8 / frames.size());
  for (qint64 i = 0; i < copies; ++i) out.write(frames);
  out.close();
  return tag(path, QStringLiteral("Bench Uitvoerder"), QStringLiteral("Pop")) ? path : QString();
}

using ChoiceSession = bench::EditorSession;

void BM_ChooseTenMinuteMp3(benchmark::State& state) {
  ChoiceSession s(bench::kSmall);
  const QString path = writeMp3(s.program.folder() + "/tien minuten.mp3", 600);
  for (auto _ : state) s.choose(path, msg::Answer::No);
  const qint64 length = s.editor->preview().player().length();
  if (s.editor->findChild<QLineEdit*>(QStringLiteral("txtPath"))->text() != path || length < 590000 ||
      !s.unexpected.isEmpty())
    state.SkipWithError("the file was not chosen");
  state.counters["length_ms"] = static_cast<double>(length);
}
BENCHMARK(BM_ChooseTenMinuteMp3)->Unit(benchmark::kMillisecond);

void BM_CopyTenMinuteMp3(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = writeMp3(dir.filePath("tien minuten.mp3"), 600);
  const std::filesystem::path from = QFile::encodeName(path).constData();
  const std::filesystem::path to = QFile::encodeName(dir.filePath("kopie.mp3")).constData();
  for (auto _ : state)
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_CopyTenMinuteMp3)->Unit(benchmark::kMillisecond);

// Yes to the tags of a short MP3: every other time a performer and genre the
// lists lack (added), else ones they hold in other letters (found).
void BM_TagsYes(benchmark::State& state) {
  ChoiceSession s(static_cast<int>(state.range(0)));
  const QString path = writeMp3(s.program.folder() + "/kort.mp3", 3);
  const Database ref = s.copy.open(schema::DbFile::Reference);
  const QString known = ref.scalar(QStringLiteral("SELECT Uitvoerder FROM Uitvoerder ORDER BY id LIMIT 1 OFFSET 100"))
                            .toString()
                            .toLower();
  const QString knownGenre = ref.scalar(QStringLiteral("SELECT Genre FROM Genres ORDER BY id LIMIT 1")).toString().toUpper();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++n;
    const bool fresh = n % 2 == 1;
    tag(path, fresh ? QStringLiteral("Bench Uitvoerder %1").arg(n) : known,
        fresh ? QStringLiteral("Bench genre %1").arg(n) : knownGenre);
    state.ResumeTiming();
    s.choose(path, msg::Answer::Yes);
  }
  const qint64 added = ref.scalar(QStringLiteral("SELECT COUNT(*) FROM Uitvoerder WHERE Uitvoerder = ?"),
                                  {QStringLiteral("BENCH UITVOERDER 1")})
                           .toLongLong();
  if (added != 1 || !s.unexpected.isEmpty()) state.SkipWithError("the performer was not added once");
}
BENCHMARK(BM_TagsYes)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::ratio("choose a 10-minute MP3 vs cp", "BM_ChooseTenMinuteMp3", "BM_CopyTenMinuteMp3", 3.0) &&
                     bench::growthRatio("BM_TagsYes", 1.5);

}  // namespace
