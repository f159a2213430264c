// quarnel-benchgen FOLDER [--tracks N] [--unnumbered K] [--performers P] [--seed S]
//                         [--sounds DIR COUNT]
// quarnel-benchgen --cache ROOT [same options]
// Creates the four databases in FOLDER and fills them with N realistic tracks
// for speed measurements (tool of the project, not part of the program). With
// --cache the data set goes to (or is reused from) its subfolder of the
// benchmarks' cache ROOT. With --sounds it also writes COUNT short WAV files
// into DIR.
#include "bench/generator/DataSetCache.h"
#include "bench/generator/SoundFiles.h"
#include "bench/generator/TrackGenerator.h"
#include "core/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Exit status 2 marks a usage error. main returns 1 for generator and database errors.
int usage() {
  std::fprintf(stderr,
               "usage: quarnel-benchgen FOLDER [--tracks N] [--unnumbered K] [--performers P] [--seed S]\n"
               "                        [--sounds DIR COUNT]\n"
               "       quarnel-benchgen --cache ROOT [options as above]\n"
               "  --cache ROOT     make (or reuse) the data set in its subfolder of the benchmark cache ROOT\n"
               "  --tracks N       tracks in quarnel.mdb (default 20000; the benchmarks use 20000 and 200000)\n"
               "  --unnumbered K   leave K tracks, spread evenly, at tracknr 0 (default 0)\n"
               "  --performers P   size of the performer pool (default 3000)\n"
               "  --seed S         seed of the generator (default fixed)\n"
               "  --sounds DIR N   also write N short WAV files into DIR (empty or new)\n"
               "  FOLDER may be - to write only the sound files.\n");
  return 2;
}

// Consumes the next argument even when it does not parse. "abc" and "-5" both fail. An empty list
// fails without consuming anything.
bool takeNumber(QStringList& args, long long& out) {
  if (args.isEmpty()) return false;
  bool ok = false;
  out = args.takeFirst().toLongLong(&ok);
  return ok && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  QString cacheRoot;
  // --cache is accepted only as the first argument. Any other leading option is rejected, because
  // in that position a FOLDER is expected.
  if (args.first() == "--cache") {
    args.takeFirst();
    if (args.isEmpty()) return usage();
    cacheRoot = QDir(args.takeFirst()).absolutePath();
  } else if (args.first().startsWith("--")) {
    return usage();
  }
  // With --cache no folder is taken, so every remaining argument must be an option.
  const QString folderArg = cacheRoot.isEmpty() ? args.takeFirst() : QString();
  benchgen::Options o;
  QString soundDir;
  long long soundCount = 0;
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    long long n = 0;
    // The upper bounds keep the casts to int in range. Performers must also be at least 1. A
    // failed number or a value over a bound falls through to the error branch.
    if (opt == "--tracks" && takeNumber(args, n) && n <= 100000000) o.tracks = static_cast<int>(n);
    else if (opt == "--unnumbered" && takeNumber(args, n) && n <= 100000000) o.unnumbered = static_cast<int>(n);
    else if (opt == "--performers" && takeNumber(args, n) && n >= 1 && n <= 1000000) o.performers = static_cast<int>(n);
    else if (opt == "--seed" && takeNumber(args, n)) o.seed = static_cast<std::uint64_t>(n);
    else if (opt == "--sounds" && args.size() >= 2) {
      soundDir = QDir(args.takeFirst()).absolutePath();
      if (!takeNumber(args, soundCount) || soundCount > 1000000) return usage();
    } else {
      std::fprintf(stderr, "bad option or value: %s\n", qPrintable(opt));
      return usage();
    }
  }
  try {
    if (!cacheRoot.isEmpty()) {
      // The cache folder's path is printed alone on a line of stdout.
      std::printf("%s\n", qPrintable(benchgen::cachedDataSet(cacheRoot, o)));
    } else if (folderArg != "-") {
      const QString folder = QDir(folderArg).absolutePath();
      const benchgen::Summary s = benchgen::generateDatabases(folder, o);
      std::printf("%s: %d tracks (%d at tracknr 0), %d performers in %.1f s\n", qPrintable(folder), s.tracks,
                  s.unnumbered, s.performers, s.seconds);
    }
    if (!soundDir.isEmpty()) {
      QElapsedTimer t;
      t.start();
      // The sound files use the same seed as the tracks.
      const int written = benchgen::writeSoundFiles(soundDir, static_cast<int>(soundCount), o.seed);
      std::printf("%s: %d sound files in %.1f s\n", qPrintable(soundDir), written, t.elapsed() / 1000.0);
    }
  } catch (const benchgen::GeneratorError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  } catch (const DbError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  }
  return 0;
}
