// The program's long reads of the shared files on 200,000 tracks in the
// network-folder mode (a rollback journal, where a read holds every other
// connection's commit off while it lasts), each while another station works:
// quarnel-benchstation, a process of its own on the same quarnel.mdb, stores
// a track every 10 ms as the editor's save does, each save a write transaction
// with the program's 5 s busy timeout. Per long read it reports that
// station's longest wait for another connection's lock in one save
// (`longest_wait_ms`: what a read held open costs it), its longest save from
// asking for the write lock to the commit, its own writes and syncs included
// (`longest_save_ms`: on a disk other work shares, a sync alone can take a
// second), its failed saves ("database is locked" after 5 s, `failures`), its
// saves (`saves`) and the read's own time (`read_ms`):
//
// - ListRefresh: the track list opened, then sorted on eight columns one
//   after the other, each time up to its first screen and a moment the user
//   looks at it (the list reads the ids of its rows meanwhile);
// - PrintCopy: the print window's copy of the whole list into the print
//   database;
// - PreviewLeftOpen/0..2: a preview left open on its first page for three
//   seconds: the conflict list (2,000 pairs, 47 pages) from the click on the
//   conflict window's print button, the track card from the editor's print
//   button, and a statistics graph (its counting is Statistics's);
// - Statistics: the four graphs counted, as the statistics window runs them;
// - DatabaseCheck: the check with its three phases ticked (the generator's
//   paths name no file: every track is marked);
// - CatalogueFiling: 5,000 catalogue rows filed into the work lists, the
//   window's events between the rows;
// - CatalogueImportSlowDrive: the catalogue import run of 12 new-format rows
//   copying their files from a slow drive (each copy held a second before
//   its first read, the fifth row's six seconds: longer than the busy
//   timeout), the window's events meanwhile; a write, not a read, whose
//   batches hold the write lock of quarnel.mdb;
// - SaveBesideATagBaseHolder/0..1: the editor's save of a new track, which
//   gives it a TAG code, while another holder keeps tagbase.mdb for two
//   seconds: its write lock (another station's save, an import, the TAG
//   rebuild), or a read (on a network folder a reader holds a commit off);
//   a write, whose wait for the TAG base must hold no lock of quarnel.mdb;
// - NoRead: no read at all for three seconds, the station's saves alone.
//
// Limits: no failed save anywhere; beside a preview left open and beside a
// save that waits for the TAG base, the longest wait for a lock at most
// 100 ms; beside the import from a slow drive at most 1 s (a batch's quarter
// second and its commit, never a copy's wait). The other waits and the
// saves' times are printed.
#include "bench/support/BenchCatalogue.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"

#include "catalogimport/CatalogueFiler.h"
#include "catalogimport/CatalogueImport.h"
#include "core/Database.h"
#include "core/FileCopy.h"
#include "core/FileSystem.h"
#include "core/FileUtility.h"
#include "core/Row.h"
#include "data/ListQueries.h"
#include "data/Outbox.h"
#include "data/SyncJournal.h"
#include "editor/EditorValues.h"
#include "editor/TrackSave.h"
#include "editor/TrackCard.h"
#include "reflists/ConflictPrint.h"
#include "reportengine/ReportRun.h"
#include "reportengine/ReportWindow.h"
#include "reports/PrintDatabase.h"
#include "tracklist/DatabaseCheck.h"
#include "tracklist/TrackListWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The other station: its process, told to forget its figures as a read
// starts and asked for them as it ends.
class OtherStation {
 public:
  struct Figures {
    double longestSaveMs = -1;
    double longestWaitMs = -1;
    double failures = -1;
    double saves = 0;
  };

  explicit OtherStation(const QString& tracks) {
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel-benchstation"), {tracks});
    ready_ = p_.waitForStarted(10000) && line() == QLatin1String("ready");
  }
  ~OtherStation() {
    p_.write("quit\n");
    p_.closeWriteChannel();
    if (!p_.waitForFinished(10000)) p_.kill();
  }
  bool ready() const { return ready_; }
  void reset() {
    p_.write("reset\n");
    p_.waitForBytesWritten(1000);
  }
  Figures report() {
    p_.write("report\n");
    const QStringList f = line().split(QLatin1Char(' '));
    if (f.size() != 4) return {};
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()};
  }

 private:
  QString line() {
    // A save held off waits up to its busy timeout before the station answers.
    while (!p_.canReadLine())
      if (!p_.waitForReadyRead(15000)) return {};
    return QString::fromUtf8(p_.readLine()).trimmed();
  }

  QProcess p_;
  bool ready_ = false;
};

// A working copy of the 200,000 tracks whose folder counts as a network
// folder (the program folder, with the print and work databases, stays on
// the local disk), and the program folder on it with the report templates.
struct Setting {
  Setting() : copy(bench::dataSet(bench::kLarge)), program(copy.folder()) {
    const QString folder = QFileInfo(copy.folder()).absoluteFilePath();
    filesystem::setNetworkProbeForTests([folder](const QString& path) {
      return QFileInfo(path).absoluteFilePath().startsWith(folder) ? QStringLiteral("nfs") : QString();
    });
    // Opened once by the program: the files go over to the rollback journal.
    copy.open(schema::DbFile::Tracks);
    copy.open(schema::DbFile::Reference);
    schema::createMissingWorkTemplates(QDir(program.folder()).filePath(QStringLiteral("temp")));
    for (const char* t : {"quarnel-conflict.rpt", "quarnel-track.rpt", "quarnel-jaar.rpt", "quarnel-taal.rpt",
                          "quarnel-genre.rpt", "quarnel-tempo.rpt"})
      QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/rep/") + QLatin1String(t),
                  QDir(program.folder()).filePath(QStringLiteral("rep/") + QLatin1String(t)));
    qputenv("QUARNEL_PRINTERS", "Kantoor");
  }
  ~Setting() {
    qunsetenv("QUARNEL_PRINTERS");
    filesystem::setNetworkProbeForTests(nullptr);
  }
  QString tracks() const { return copy.folder() + QStringLiteral("/quarnel.mdb"); }

  bench::WorkingCopy copy;
  bench::ProgramFolder program;
};

// The user looks at what a step showed: the program answers events meanwhile.
void looksFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void closePreviews() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<report::ReportWindow*>(w)) delete w;
  QApplication::processEvents();
}

// One long read beside the other station. `prepare` runs before the station
// starts counting, `read` is the long read, `after` runs once it is counted.
void besideAStation(benchmark::State& state, const std::function<void(Setting&)>& prepare,
                    const std::function<void(Setting&)>& read) {
  Setting s;
  if (prepare) prepare(s);
  OtherStation station(s.tracks());
  if (!station.ready()) {
    state.SkipWithError("quarnel-benchstation did not start");
    return;
  }
  looksFor(200);  // the station at work before the read
  OtherStation::Figures f;
  double readMs = 0;
  for (auto _ : state) {
    station.reset();
    QElapsedTimer t;
    t.start();
    read(s);
    readMs = t.nsecsElapsed() / 1e6;
    f = station.report();
  }
  state.counters["longest_wait_ms"] = f.longestWaitMs;
  state.counters["longest_save_ms"] = f.longestSaveMs;
  state.counters["failures"] = f.failures;
  state.counters["saves"] = f.saves;
  state.counters["read_ms"] = readMs;
}

// The station alone for three seconds, the program idle: what its saves
// cost on this disk, beside which the others stand.
void BM_NoRead(benchmark::State& state) {
  besideAStation(state, nullptr, [](Setting&) { looksFor(3000); });
}
BENCHMARK(BM_NoRead)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListRefresh(benchmark::State& state) {
  besideAStation(state, nullptr, [](Setting&) {
    TrackListWindow list;
    list.resize(1600, 900);
    list.show();
    looksFor(300);
    // Performer, title, year, minutes, language, tempo, genre, import date.
    for (int column : {2, 3, 4, 5, 7, 8, 9, 15}) {
      list.headerClick(column);
      looksFor(300);
    }
  });
}
BENCHMARK(BM_ListRefresh)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PrintCopy(benchmark::State& state) {
  // The ids as the list hands them over: every track, by performer.
  auto ids = std::make_shared<QVector<qint64>>();
  besideAStation(state,
                 [ids](Setting& s) {
                   printdb::reset();
                   Query q = listquery::initialRecordSource();
                   q.orderBy = listquery::pagingOrder(q);
                   ids->clear();
                   for (const Row& r : Database::open(s.tracks()).rows(q.selectSql(QStringLiteral("[id]")), q.binds))
                     *ids << r.at(0).toLongLong();
                 },
                 [ids](Setting& s) {
                   if (printdb::copyList(printdb::printPath(), {s.tracks(), *ids}) != bench::kLarge)
                     throw DbError(DbErrorKind::Other, QStringLiteral("not every track was copied"));
                 });
}
BENCHMARK(BM_PrintCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

// 0: the conflict list, 1: the track card, 2: a statistics graph.
void BM_PreviewLeftOpen(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  std::shared_ptr<const report::Report> graph;
  besideAStation(
      state,
      [&](Setting& s) {
        if (which == 0) {
          const Database db = s.copy.open();
          db.transaction([&] {
            for (int i = 0; i < 2000; ++i)
              db.insert(QStringLiteral("Conflict"),
                        {{"Naam1", QStringLiteral("UITVOERDER %1").arg(i, 4, 10, QLatin1Char('0'))},
                         {"Naam2", QStringLiteral("ANDERE %1").arg(i)}});
          });
        }
        if (which == 2) {
          report::Request r{QStringLiteral("quarnel-genre.rpt"), s.tracks(), Query{}, true};
          graph = report::prepare(r).report;
        }
      },
      [&](Setting& s) {
        if (which == 0) conflictprint::print(nullptr);
        if (which == 1)
          trackcard::print(s.copy.open().scalar(QStringLiteral("SELECT id FROM Audio ORDER BY id LIMIT 1 OFFSET 100000")).toLongLong(),
                           nullptr);
        if (which == 2 && graph) report::showPreview(graph);
        looksFor(3000);
        closePreviews();
      });
  graph.reset();
}
BENCHMARK(BM_PreviewLeftOpen)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Statistics(benchmark::State& state) {
  besideAStation(state, nullptr, [](Setting& s) {
    for (const char* t : {"quarnel-jaar.rpt", "quarnel-taal.rpt", "quarnel-genre.rpt", "quarnel-tempo.rpt"}) {
      const report::Prepared p = report::prepare({QString::fromLatin1(t), s.tracks(), Query{}, true});
      if (!p.report) throw DbError(DbErrorKind::Other, p.detail);
      QApplication::processEvents();
    }
  });
}
BENCHMARK(BM_Statistics)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DatabaseCheck(benchmark::State& state) {
  besideAStation(state, nullptr, [](Setting& s) {
    const Database db = Database::open(s.tracks());
    dbcheck::run(db, {true, true, true}, {});
  });
}
BENCHMARK(BM_DatabaseCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CatalogueFiling(benchmark::State& state) {
  QList<Row> rows;
  QString work;
  besideAStation(
      state,
      [&](Setting& s) {
        rows = bench::catalogueRows(s.copy.open(), 5000, 1);
        work = QDir(s.program.folder()).filePath(QStringLiteral("temp/work.mdb"));
        QFile::copy(QDir(s.program.folder()).filePath(QStringLiteral("temp/cleanwork.mdb")), work);
      },
      [&](Setting& s) {
        const Database workDb = Database::open(work);
        CatalogueFiler filer(s.copy.open(schema::DbFile::Reference), s.copy.open(), workDb, catalogue::Format::Old, 2024);
        bench::ListedRows source(rows);
        ReadingSteps steps;
        steps.filed = [](qint32) {
          QApplication::processEvents();  // as the window yields after every row
          return true;
        };
        fileCatalogue(source, filer, workDb, steps);
      });
}
BENCHMARK(BM_CatalogueFiling)->Iterations(1)->Unit(benchmark::kMillisecond);

// The catalogue import run from a slow drive: a copy that waits for its
// drive must not hold the other station's saves off.
void BM_CatalogueImportSlowDrive(benchmark::State& state) {
  constexpr int kRows = 12;
  QTemporaryDir medium, dest;
  QString work;
  besideAStation(
      state,
      [&](Setting& s) {
        work = QDir(s.program.folder()).filePath(QStringLiteral("temp/work2.mdb"));
        schema::createDatabase(work, schema::DbFile::Work2);
        const Database workDb = Database::open(work);
        for (int i = 1; i <= kRows; ++i) {
          const QString name = QStringLiteral("pop/track%1.mp3").arg(i);
          QDir().mkpath(medium.filePath(QStringLiteral("pop")));
          QFile f(medium.filePath(name));
          if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(256 * 1024, char('a' + i)));
          workDb.insert(catalogue::newTracksTable(catalogue::Format::New),
                        Row{{"Marker", -1}, {"artiest", QStringLiteral("Langzame schijf %1").arg(i)}, {"titel", "Titel"},
                            {"path", QStringLiteral("pop\\track%1.mp3").arg(i)}, {"jaartal", 1990}, {"type", "HITS"}});
        }
        // The drive: a second before each file's first read, six before the fifth.
        filecopy::setSourceWatcherForTests([](const QString& source) {
          QThread::msleep(source.endsWith(QLatin1String("/track5.mp3")) ? 6000 : 1000);
        });
      },
      [&](Setting& s) {
        importrun::Databases dbs{Database::open(work), s.copy.open(), s.copy.open(schema::DbFile::Reference),
                                 s.copy.open(schema::DbFile::TagBase), s.copy.open(schema::DbFile::Sync)};
        importrun::Hooks hooks;
        hooks.yield = [] { QApplication::processEvents(); };
        hooks.repaint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        const importrun::Report r =
            importrun::CatalogueImport(catalogue::Format::New, dbs, {medium.path(), dest.path(), true}, {}, hooks).run();
        if (r.imported != kRows)
          throw DbError(DbErrorKind::Other, QStringLiteral("left out: ") + r.problems.value(0) + r.fatal);
      });
  filecopy::setSourceWatcherForTests(nullptr);
}
BENCHMARK(BM_CatalogueImportSlowDrive)->Iterations(1)->Unit(benchmark::kMillisecond);

// The editor's save of a new track while another holder keeps the TAG base
// for two seconds (0: its write lock, 1: a read of it). The holder is a
// connection of its own on a thread of its own, SQLite alone, as another
// station's program would be.
void BM_SaveBesideATagBaseHolder(benchmark::State& state) {
  const bool reads = state.range(0) == 1;
  besideAStation(state, nullptr, [reads](Setting& s) {
    const Database tracks = s.copy.open();
    const Database tagBase = s.copy.open(schema::DbFile::TagBase);
    const QByteArray tagPath = QFile::encodeName(s.copy.folder() + QStringLiteral("/tagbase.mdb"));
    std::atomic_bool held{false};
    std::thread holder([&] {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(tagPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        if (sqlite3_exec(db, reads ? "BEGIN; SELECT COUNT(*) FROM Tracks" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
          held = true;
          QThread::msleep(2000);
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
      }
      held = true;
      sqlite3_close(db);
    });
    while (!held) QThread::msleep(1);
    outbox::Outbox box(tracks, syncjournal::Journal());
    tracksave::Environment env;
    env.tracks = &tracks;
    env.tagBase = [&tagBase]() -> const Database& { return tagBase; };
    env.outbox = &box;
    EditorValues v = blankTrack();
    v.typeIndex = 0;
    v.artiest = QStringLiteral("Bewaard naast de TAG-basis");
    v.titel = QStringLiteral("Titel");
    v.jaar = QStringLiteral("1999");
    v.path = QStringLiteral("/music/1990/bewaard.mp3");
    v.lengteMin = QStringLiteral("3");
    v.lengteSec = QStringLiteral("15");
    v.uren = QStringLiteral("0");
    v.score = QStringLiteral("0");
    try {
      tracksave::save(env, v, tracksave::Target{}, {});
    } catch (...) {
      holder.join();
      throw;
    }
    holder.join();
  });
}
BENCHMARK(BM_SaveBesideATagBaseHolder)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

bool registerFigures() {
  const std::pair<const char*, const char*> reads[] = {
      {"BM_NoRead", "no read (the program idle)"},
      {"BM_ListRefresh", "the list's refresh"},
      {"BM_PrintCopy", "the print copy"},
      {"BM_PreviewLeftOpen/0", "the conflict list's preview left open"},
      {"BM_PreviewLeftOpen/1", "the track card's preview left open"},
      {"BM_PreviewLeftOpen/2", "a statistics graph's preview left open"},
      {"BM_Statistics", "the statistics"},
      {"BM_DatabaseCheck", "the database check"},
      {"BM_CatalogueFiling", "the catalogue filing"},
      {"BM_CatalogueImportSlowDrive", "the catalogue import from a slow drive"},
      {"BM_SaveBesideATagBaseHolder/0", "a save while another holds the TAG base's write lock"},
      {"BM_SaveBesideATagBaseHolder/1", "a save while another reads the TAG base"},
  };
  for (const auto& [run, what] : reads) {
    // A preview left open reads nothing; a save waits for the TAG base alone.
    const bool instant = std::string(run).rfind("BM_PreviewLeftOpen", 0) == 0 ||
                         std::string(run).rfind("BM_SaveBesideATagBaseHolder", 0) == 0;
    const bool slowDrive = std::string(run) == "BM_CatalogueImportSlowDrive";
    bench::figure(std::string("other station's longest wait beside ") + what, run, "longest_wait_ms",
                  instant ? 100 : slowDrive ? 1000 : -1, "ms");
    bench::figure(std::string("other station's longest save beside ") + what, run, "longest_save_ms", -1, "ms");
    bench::figure(std::string("other station's failed saves beside ") + what, run, "failures", 0, "saves");
  }
  return true;
}
const bool kFigures = registerFigures();

}  // namespace
