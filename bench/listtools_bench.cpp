// The list's track tools on 20,000 and 200,000 tracks.
//
// - The delete of one track with its delete row, and the database check's
//   missing-data and missing-files phases per track: 200k against 20k.
// - The tag export of 200,000 tracks as the list's button runs it (the ids of
//   the rows shown, waiting for their read, and the export of those tracks)
//   against the sqlite3 command-line tool writing the same fields, from the
//   list's query, to a file.
// - The check's marking statement against the tool running the same UPDATE.
// - A search of each key kind, up to the list's first screen painted, against
//   the tool fetching that first screen.
// - The length phase per file, 10,000 against 1,000 generated sound files.
#include "bench/support/BenchCli.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "core/Settings.h"
#include "data/ExportLog.h"
#include "data/ListQueries.h"
#include "data/Schema.h"
#include "tracklist/DatabaseCheck.h"
#include "tracklist/SearchWindow.h"
#include "tracklist/TagExport.h"
#include "tracklist/TrackDelete.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/Messages.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <vector>

namespace {

using benchmark::Counter;

Counter perItem(double items) { return Counter(items, Counter::kIsIterationInvariantRate | Counter::kInvert); }

// The sqlite3 tool on the data set itself, with the program's text order
// loaded: the same file, indexes and work. A script it refuses stops the benchmark.
bench::CliRun cliRun(benchmark::State& state, const QString& dbPath, const QString& script) {
  QString error;
  const bench::CliRun r = bench::runCliScript(dbPath, script, bench::CliText::Extension, &error);
  if (r.statementsMs < 0) {
    static std::string message;  // the library may keep the pointer
    message = error.toStdString();
    state.SkipWithError(message.c_str());
  }
  return r;
}

// --- delete ------------------------------------------------------------------

void BM_Delete(benchmark::State& state) {
  const bench::WorkingCopy copy(bench::dataSet(static_cast<int>(state.range(0))));
  const Database tracks = copy.open();
  const Database journal = copy.open(schema::DbFile::Sync);
  // Tracks spread over the whole table, each deleted once.
  QVector<qint32> ids;
  for (const Row& r : tracks.rows(QStringLiteral("SELECT id FROM Audio WHERE id % 61 = 3 ORDER BY (id * 7919) % 10007")))
    ids << static_cast<qint32>(r.integer(QStringLiteral("id")));
  outbox::Outbox box(tracks, journal);
  int next = 0;
  for (auto _ : state) {
    if (next >= ids.size()) {
      state.SkipWithError("out of tracks to delete");
      break;
    }
    benchmark::DoNotOptimize(trackdelete::deleteRecord(tracks, box, ids[next++], QDateTime::currentDateTime()));
  }
}
BENCHMARK(BM_Delete)->Apply(bench::bothSizes)->Iterations(300)->Unit(benchmark::kMillisecond);

// --- missing-data and missing-files phases, per track ----------------------

void BM_MissingDataPhase(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::WorkingCopy copy(bench::dataSet(n));
  const Database db = copy.open();
  for (auto _ : state) {
    state.PauseTiming();
    db.exec(QStringLiteral("UPDATE Audio SET Marker = -1"));  // every mark must change
    state.ResumeTiming();
    benchmark::DoNotOptimize(dbcheck::markIncomplete(db));
  }
  state.counters["per_track"] = perItem(n);
}
BENCHMARK(BM_MissingDataPhase)->Apply(bench::bothSizes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same statement run by the command-line tool on the same kind of copy.
void BM_CliMarkIncomplete(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::WorkingCopy copy(bench::dataSet(n));
  const dbcheck::Statement marking = dbcheck::incompleteMarking();
  const QString script = bench::literalSql(marking.sql, marking.binds) + QStringLiteral(";");
  const QString path = copy.folder() + QStringLiteral("/quarnel.mdb");
  double statementsMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copy.open().exec(QStringLiteral("UPDATE Audio SET Marker = -1"));
    state.ResumeTiming();
    const double ms = cliRun(state, path, script).statementsMs;
    if (ms < 0) break;
    statementsMs += ms;
  }
  state.counters["statement_ms"] = statementsMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CliMarkIncomplete)->Arg(bench::kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MissingFilesPhase(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::WorkingCopy copy(bench::dataSet(n));
  const Database db = copy.open();
  for (auto _ : state) {
    state.PauseTiming();
    db.exec(QStringLiteral("UPDATE Audio SET Marker = 0"));  // the data set's paths name no files: all get marked
    state.ResumeTiming();
    benchmark::DoNotOptimize(dbcheck::markMissingFiles(db, {}).found);
  }
  state.counters["per_track"] = perItem(n);
}
BENCHMARK(BM_MissingFilesPhase)->Apply(bench::bothSizes)->Iterations(2)->Unit(benchmark::kMillisecond);

// --- tag export ----------------------------------------------------------------

// The lines of a file (CR LF ends); -1 when it cannot be read.
qint64 lineCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  qint64 lines = 0;
  while (!f.atEnd()) lines += f.readLine().endsWith('\n') ? 1 : 0;
  return lines;
}

// Toolbar button 10 on the list of all 200,000 tracks, as the user clicks it
// right after the list was refreshed: the ids of the rows shown, waiting for
// their read (it starts a moment after the refresh, or at once when they are
// asked for), and the export of the tracks with those ids, from the question
// answered Yes to the closing message. Each export after the first finds the
// log the one before it wrote, as a station's export finds its last one.
void BM_TagExport(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  const bench::ProgramFolder program(data);
  const QString log = exportlog::logPath(settings().exportFolder);
  defineTrackListWindows();
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(QStringLiteral("frmLijst")));
  list->resize(1600, 900);
  QApplication::processEvents();
  // The lines expected: the shown tracks that have a TAG code.
  Query withCode = listquery::initialRecordSource();
  withCode.andWhere(QStringLiteral("[TrackID] IS NOT NULL"));
  const qint64 expected = bench::openIn(data).scalar(withCode.selectSql(QStringLiteral("COUNT(*)")), withCode.binds).toLongLong();
  QStringList asked;
  msg::setTestHandler([&asked](const msg::Asked& a) {
    asked << a.text;
    return msg::Reply{a.buttons == msg::Buttons::YesNo ? msg::Answer::Yes : msg::Answer::Ok, std::nullopt};
  });
  for (auto _ : state) {
    state.PauseTiming();
    list->refresh();
    asked.clear();
    state.ResumeTiming();

    list->buttonClick(10);

    state.PauseTiming();
    if (asked.size() != 2 || asked.last() != QLatin1String("Tag-export is voltooid") ||
        lineCount(log) != expected) {
      state.SkipWithError("the export did not write one line per shown track with a TAG code");
      state.ResumeTiming();
      break;
    }
    state.ResumeTiming();
  }
  msg::clearTestHandler();
  WindowRegistry::instance().closeAll();
  QApplication::processEvents();
}
BENCHMARK(BM_TagExport)->Arg(bench::kLarge)->Unit(benchmark::kMillisecond);

// The same five fields (folder and file name split at the last '/'), the same
// query and order, written by the tool to a file with CR LF line ends.
void BM_CliTagExport(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  QTemporaryDir out;
  const Query q = tagexport::exportQuery(listquery::initialRecordSource());
  const QString folder = QStringLiteral("rtrim([path], replace([path], '/', ''))");
  const QString fields =
      QStringLiteral("[TrackID],[Artiest],[Titel],substr(%1, 1, length(%1) - 1),substr([path], length(%1) + 1)")
          .arg(folder);
  const QString script = QStringLiteral(".mode list\n.separator ';' \"\\r\\n\"\n.output %1\n%2;\n")
                             .arg(out.filePath(QStringLiteral("quarnelexport.log")),
                                  bench::literalSql(q.selectSql(fields), q.binds));
  for (auto _ : state)
    if (cliRun(state, data + QStringLiteral("/quarnel.mdb"), script).statementsMs < 0) break;
}
BENCHMARK(BM_CliTagExport)->Arg(bench::kLarge)->Unit(benchmark::kMillisecond);

// --- search, one key kind at a time --------------------------------------------

// Key kinds with a value the generated tracks hold.
struct KeyKind {
  const char* name;
  searchkeys::Key key;
  const char* control;  // the row's value control
  const char* value;
};
const KeyKind kKinds[] = {
    {"performer", searchkeys::Key::Performer, "txtUitv", "MAR"},
    {"title", searchkeys::Key::Title, "txtTitel", "LOVE"},
    {"year", searchkeys::Key::Year, "txtJaar1", "1975"},
    {"tempo", searchkeys::Key::Tempo, "cobTempo", "Snel"},
    {"language", searchkeys::Key::Language, "cobTaal", "Frans"},
    {"genre", searchkeys::Key::Genre, "cobGenre", "Blues"},
    {"mood", searchkeys::Key::Mood, "cobStemming", "Somber"},
    {"voice", searchkeys::Key::Voice, "cobStem", ""},  // the first voice of the list
    {"score", searchkeys::Key::Score, "cobScore", "7"},
    {"import_date", searchkeys::Key::ImportDate, "cobStart", "2019-01-01"},
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

// The list and the search window as the list's toolbar opens them, the first
// row filled with one key kind.
struct SearchSetup {
  explicit SearchSetup(const KeyKind& kind) : data(bench::dataSet(bench::kLarge)), program(data) {
    defineTrackListWindows();
    list = WindowRegistry::instance().get<TrackListWindow>(QStringLiteral("frmLijst"));
    list->resize(1600, 900);
    search = qobject_cast<SearchWindow*>(WindowRegistry::instance().show(QStringLiteral("frmZoek")));
    const SearchRowControls& row = search->controls().rows[0];
    row.cobSleutel->setCurrentIndex(static_cast<int>(kind.key));
    search->keyChosen(0);
    QWidget* w = row.frame->findChild<QWidget*>(QString::fromLatin1(kind.control));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(QString::fromLatin1(kind.value));
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      if (*kind.value) box->setEditText(QString::fromLatin1(kind.value));
      else box->setCurrentIndex(0);
    }
    if (auto* date = qobject_cast<QDateEdit*>(w)) date->setDate(QDate::fromString(QString::fromLatin1(kind.value), Qt::ISODate));
    paint();
  }
  ~SearchSetup() { WindowRegistry::instance().closeAll(); }
  static void paint() { QApplication::processEvents(); }
  QString data;
  bench::ProgramFolder program;
  TrackListWindow* list = nullptr;
  SearchWindow* search = nullptr;
};

void BM_Search(benchmark::State& state) {
  SearchSetup s(kKinds[state.range(0)]);
  for (auto _ : state) {
    s.search->search();  // cmdZoek
    s.paint();
    state.PauseTiming();
    s.list->setRecordSource(listquery::initialRecordSource());  // back to where the user started
    s.paint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Search)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

void BM_CliSearch(benchmark::State& state) {
  Query q;
  int rows = 0;
  QString path;
  {
    SearchSetup s(kKinds[state.range(0)]);
    s.search->search();
    s.paint();
    q = s.list->currentQuery();
    rows = s.list->grid()->rowsOnScreen();
    path = s.data + QStringLiteral("/quarnel.mdb");
  }
  const QString script = bench::literalSql(q, rows, bench::CliText::Extension) + QStringLiteral(";");
  for (auto _ : state)
    if (cliRun(state, path, script).statementsMs < 0) break;
}
BENCHMARK(BM_CliSearch)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

// --- length phase, per file -------------------------------------------------------

// A folder of sound files (three short WAVs to every copy of an MP2 file) and
// a track database whose tracks name them, their stored lengths all wrong.
struct SoundFolder {
  explicit SoundFolder(int files) {
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    writeTone(wav);
    const QString mp2 = QStringLiteral(QUARNEL_FIXTURES "/catalogues/old-cd/kelvasto/1970/wallstreet.mp2");
    QDir().mkpath(dir.filePath(QStringLiteral("db")));
    schema::createDatabase(dir.filePath(QStringLiteral("db/quarnel.mdb")), schema::DbFile::Tracks);
    db = bench::openIn(dir.filePath(QStringLiteral("db")));
    db.transaction([&] {
      for (int i = 0; i < files; ++i) {
        const bool mpeg = i % 4 == 3;
        const QString path = dir.filePath(QStringLiteral("%1.%2").arg(i).arg(mpeg ? "mp2" : "wav"));
        QFile::copy(mpeg ? mp2 : wav, path);
        db.insert(QStringLiteral("Audio"), Row{{QStringLiteral("Artiest"), QStringLiteral("A")},
                                               {QStringLiteral("path"), path}});
      }
    });
  }
  static void writeTone(const QString& path) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> samples(22050 / 4, 100);
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
  }
  QTemporaryDir dir;
  Database db;
};

void BM_LengthPhase(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  SoundFolder folder(files);
  for (auto _ : state) {
    state.PauseTiming();
    folder.db.exec(QStringLiteral("UPDATE Audio SET LengteMin = 9, LengteSec = 9"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(dbcheck::measureLengths(folder.db, {}).found);
  }
  state.counters["per_file"] = perItem(files);
}
BENCHMARK(BM_LengthPhase)->Arg(1000)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

bool registerRatios() {
  bench::growthRatio("BM_Delete", 1.5);
  bench::growthRatio("BM_MissingDataPhase", 1.5, {"per_track"});
  bench::growthRatio("BM_MissingFilesPhase", 1.5, {"per_track"});
  bench::ratio("tag export vs sqlite3 writing the same fields", "BM_TagExport/200000", "BM_CliTagExport/200000", 3.0);
  bench::ratio("missing-data marking vs sqlite3 running the same UPDATE", "BM_MissingDataPhase/200000",
               "BM_CliMarkIncomplete/200000", 2.0);
  for (int k = 0; k < kKindCount; ++k)
    bench::ratio(std::string("search vs sqlite3 first screen, ") + kKinds[k].name, "BM_Search/" + std::to_string(k),
                 "BM_CliSearch/" + std::to_string(k), 2.0);
  bench::ratio("length phase per file, 10000 vs 1000 files", "BM_LengthPhase/10000", "BM_LengthPhase/1000", 1.5,
               {"per_file"});
  return true;
}
const bool kRatios = registerRatios();

}  // namespace
