/*
 * Generates the benchmark catalogue from Options, the same files for the same options.
 * generateDatabases validates the options, refuses a folder holding any of the four databases, and
 * creates their schema. It then loads the reference lists and performers into one file, and the
 * Audio rows with their TAG rows into two others, each in one transaction followed by a WAL
 * checkpoint. fingerprint turns the options, the generator version and the schema text into the
 * key the benchmark cache compares.
 */
#include "bench/generator/TrackGenerator.h"

#include "bench/generator/NamePool.h"
#include "bench/generator/RawInserter.h"
#include "bench/generator/Random.h"
#include "data/Databases.h"
#include "data/Schema.h"
#include "data/TagCode.h"
#include "data/TrackRules.h"
#include "core/CaseFold.h"
#include "core/FileUtility.h"

#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace benchgen {
namespace {

// Bump when the generated rows change, so cached data sets are made again.
constexpr int kGeneratorVersion = 2;  // 2: text in the program's own order

using schema::DbFile;

// Stored dates are local-time ISO text without a zone; computing them in UTC
// gives the same text and spares a time-zone look-up per value.
QString iso(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// Years cluster in the decades a station plays most; the ends of the range
// (1950s, and years from 2030 on, which have no year category) stay rare.
int randomYear(Random& rnd) {
  // 3% of tracks get 2030..2035. Otherwise the mean of three uniforms peaks at 0.5: u = 0.5 gives
  // 1990, and since u < 1 the year never passes 2029.
  if (rnd.chance(0.03)) return static_cast<int>(rnd.between(2030, 2035));
  const double u = (rnd.unit() + rnd.unit() + rnd.unit()) / 3.0;  // bell-shaped
  return 1950 + static_cast<int>(u * 80.0);                       // 1950..2029
}

// Popular performers have many tracks, most have a few.
int randomPerformer(Random& rnd, int poolSize) {
  const double u = rnd.unit();
  // Squaring skews the pick toward low indexes: half of all draws (u < 0.5) land in the first
  // quarter, indexes 0..749 of 3000. Because u < 1, the index always stays inside the pool.
  return static_cast<int>(u * u * poolSize);
}

QString fileSafe(QString s) {
  s.replace('/', ' ');
  return s;
}

QString extensionFor(Random& rnd) {
  const double u = rnd.unit();
  // About 70% mp2, 25% mp3 and 5% wav.
  if (u < 0.70) return QStringLiteral("mp2");
  if (u < 0.95) return QStringLiteral("mp3");
  return QStringLiteral("wav");
}

int weighted(Random& rnd, const QVector<int>& weights) {
  int total = 0;
  for (int w : weights) total += w;
  // Walks the weights, subtracting each in turn: for {20, 60, 20} and x = 75, 75 >= 20 leaves 55,
  // and 55 < 60 picks index 1.
  int x = rnd.below(total);
  for (int i = 0; i < weights.size(); ++i) {
    if (x < weights[i]) return i;
    x -= weights[i];
  }
  return weights.size() - 1;
}

void fillReference(RawConnection& db, const QStringList& performers) {
  db.begin();
  {
    // Each inserter sits in its own block, so its statement is finalized before the next table and
    // before the commit.
    RawInserter ins(db, "Genres");
    for (const QString& g : genres()) ins.put("Genre", g).endRow();
  }
  {
    RawInserter ins(db, "Talen");
    for (const QString& t : languages()) ins.put("Taal", t).endRow();
  }
  {
    RawInserter ins(db, "Tempos");
    for (const QString& t : tempos()) ins.put("Tempo", t).endRow();
  }
  {
    RawInserter ins(db, "Stemmen");
    for (const QString& v : voices()) ins.put("Stem", v).endRow();
  }
  {
    RawInserter ins(db, "Fades");
    for (const FadeType& f : fadeTypes())
      ins.put("Desc", QString::fromUtf8(f.name)).put("FadeTime", f.fadeTime).put("fadeLog", f.fadeLog).endRow();
  }
  {
    RawInserter ins(db, "Uitvoerder");
    for (const QString& p : performers) ins.put("Uitvoerder", p).endRow();
  }
  db.commit();
  db.checkpoint();
}

// One track row; ids come from the table in insertion order (1..N).
struct TrackWriter {
  RawInserter& audio;
  RawInserter& tags;
  Random& rnd;
  const QStringList& performers;
  // A counter per letter: the first track whose stored performer yields a letter gets number 1 for
  // it.
  QHash<QChar, qint64> tagNumbers;
  QSet<QString> pairs;  // performer + title, case-blind: no track twice
  // A fixed UTC moment that all play and import dates count back from, so the output does not
  // depend on the clock.
  const QDateTime base{QDate(2024, 6, 1), QTime(12, 0), Qt::UTC};
  const QStringList langs = languages(), temps = tempos(), gens = genres();
  const int voiceCount = static_cast<int>(voices().size());
  const int fadeCount = static_cast<int>(fadeTypes().size());

  void write(qint64 tracknr) {
    QString performer;
    QString title;
    do {
      performer = performers[randomPerformer(rnd, performers.size())];
      title = randomTitle(rnd);
    } while (pairs.contains(casefold::fold(performer + '\t' + title)));
    pairs.insert(casefold::fold(performer + '\t' + title));
    // A few tracks came in through imports that kept the catalogue's case.
    const QString stored = rnd.chance(0.02) ? performer.toLower() : performer;

    const int year = randomYear(rnd);
    const std::optional<int> jaarcat = track::yearCategory(year);
    const int typeIndex = weighted(rnd, {20, 60, 20});  // HITS, NORM, SAFE
    const qint64 lengthMs = rnd.between(120000, 390000);
    const track::Length len = track::lengthOf(lengthMs);
    const bool fromCatalogue = rnd.chance(0.6);

    // The TAG code as the program hands it out: letter, next number of that letter.
    const QChar letter = tagcode::letterFor(stored);
    const qint64 tagNum = ++tagNumbers[letter];
    // The tag row goes to the tag base first. Its number is reused below in TrackID: letter A with
    // number 12 gives "TA12".
    tags.put("TagAlfa", QString(letter)).put("TagNum", tagNum).endRow();

    // The year 1987 gives decade 1980 and a path like /music/1980/PERFORMER - TITLE.mp2. The path
    // uses the upper-case performer even when the stored one is lower-cased.
    const int decade = (year / 10) * 10;
    const QString path = QStringLiteral("/music/%1/%2 - %3.%4")
                             .arg(decade)
                             .arg(fileSafe(performer), fileSafe(title), extensionFor(rnd));

    // The first row fixes the INSERT's column list, so every row must put the same columns in the
    // same order. That is why each optional value below has a putNull branch for its column rather
    // than leaving it out. Calls to rnd also follow a fixed order; moving one changes every later
    // value and calls for a new kGeneratorVersion.
    audio.put("tracknr", tracknr)
        .put("cdrom", fromCatalogue ? rnd.between(1, 120) : 0)
        .put("cdrombackup", 0)
        .put("Artiest", stored)
        .put("Titel", title)
        .put("Componist", rnd.chance(0.4) ? QStringLiteral("-") : randomComposer(rnd))
        .put("path", path)
        .put("Jaartal", year);
    if (jaarcat) audio.put("Jaarcat", *jaarcat);
    else audio.putNull("Jaarcat");
    // The weighted pick can reach index 7, so languages() must hold at least eight entries.
    audio.put("Taal", langs[weighted(rnd, {30, 40, 10, 8, 3, 3, 3, 3})])
        .put("Tempo", temps[rnd.below(temps.size())])
        .put("Genre", gens[rnd.below(gens.size())])
        .put("LengteMin", len.minutes)
        .put("LengteSec", len.seconds)
        .put("Intro", rnd.chance(0.2) ? 0 : rnd.between(1000, 25000))
        .put("Outtro", rnd.chance(0.3) ? 0 : rnd.between(1000, 12000))
        .put("Cue", rnd.chance(0.7) ? 0 : rnd.between(100, 5000))
        .put("OuttroMix", rnd.between(2000, 9000))
        .put("Type", track::categoryCode(typeIndex))
        .put("Nonstop", rnd.chance(0.9) ? -1 : 0)
        .put("Live", rnd.chance(0.7) ? -1 : 0);
    const qint64 plays = rnd.chance(0.3) ? 0 : rnd.between(1, 500);
    audio.put("Aantal_keer_gedraaid", plays);
    if (plays) {
      // Played tracks were last played up to three 365-day years before base and last scheduled up
      // to 30 days before it; unplayed tracks get NULL for both.
      audio.put("Laatst_gedraaid", iso(base.addSecs(-rnd.between(0, 3 * 365 * 86400))))
          .put("Laatst_gepland", iso(base.addSecs(-rnd.between(0, 86400 * 30))));
    } else {
      audio.putNull("Laatst_gedraaid").putNull("Laatst_gepland");
    }
    // Most tracks may play in every month, weekday and day part; a few are seasonal.
    const bool seasonal = rnd.chance(0.05);
    static const char* const months[] = {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12"};
    // A seasonal track is allowed only in M11 and M12 (m = 10 and 11).
    for (int m = 0; m < 12; ++m) audio.put(months[m], (!seasonal || m >= 10) ? -1 : 0);
    static const char* const parts[] = {"VM", "NM", "AV", "NA"};
    for (const char* p : parts) audio.put(p, rnd.chance(0.95) ? -1 : 0);
    // Hours by type: HITS 2..6, NORM 24..96, SAFE always 168.
    const int uren = typeIndex == 0 ? static_cast<int>(rnd.between(2, 6))
                     : typeIndex == 1 ? static_cast<int>(rnd.between(24, 96)) : 168;
    audio.put("Uren", uren).put("Marker", 0);
    if (fromCatalogue) audio.put("import", iso(base.addSecs(-rnd.between(0, 10LL * 365 * 86400))));
    else audio.putNull("import");
    static const char* const days[] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};
    for (const char* d : days) audio.put(d, rnd.chance(0.97) ? -1 : 0);
    const int stem = rnd.chance(0.2) ? 0 : 1 + rnd.below(voiceCount);
    const qint64 startRef = rnd.chance(0.3) ? 0 : rnd.between(30000, 70000);
    // StopRef lies 15..30 s after StartRef when one is set, and is 0 otherwise. Field1 gets a null
    // QString, and so NULL, for tracks not from the catalogue. BPM runs from 60.0 to 180.0 in
    // tenths.
    audio.put("Comment", QStringLiteral("-"))
        .put("TrackID", QStringLiteral("T") + letter + QString::number(tagNum))
        .put("Stem", stem)
        .put("StartPos", rnd.between(0, 800))
        .put("StartRef", startRef)
        .put("StopRef", startRef ? startRef + rnd.between(15000, 30000) : 0)
        .put("Field1", fromCatalogue ? QStringLiteral("0") : QString())
        .put("Fade", 1 + rnd.below(fadeCount))
        .put("BPM", rnd.between(600, 1800) / 10.0)
        .put("Opener", rnd.chance(0.1) ? -1 : 0)
        .put("AfterPromo", rnd.chance(0.2) ? -1 : 0)
        .put("Score", rnd.between(0, track::kMaxScore))
        .put("Mood", rnd.between(-1, 5))
        .put("hoedanigheidSABUMA", -1)
        .put("LabelSABUMA", QStringLiteral("-"))
        .put("CatNummerSABUMA", QStringLiteral("-"))
        .put("TrackNrSABUMA", QStringLiteral("-"))
        .put("CategorieMuziekSABUMA", QStringLiteral("M"))
        .put("WEBrequestable", rnd.chance(0.5) ? -1 : 0);
    audio.endRow();
  }
};

void fillTracks(RawConnection& tracksDb, RawConnection& tagDb, const QStringList& performers,
                const Options& o) {
  Random rnd(o.seed);
  tracksDb.begin();
  // Each file holds all its rows in one transaction. The inserters' block ends before the commits,
  // so their statements are finalized first.
  tagDb.begin();
  {
    RawInserter audio(tracksDb, "Audio");
    RawInserter tags(tagDb, "Tracks");
    TrackWriter writer{audio, tags, rnd, performers, {}, {}};
    writer.pairs.reserve(o.tracks);
    qint64 next = 1;
    const qint64 n = o.tracks, k = o.unnumbered;
    for (qint64 i = 0; i < n; ++i) {
      // Exactly k tracks at 0, spread evenly over the table.
      const bool unnumbered = k > 0 && (i * k) / n != ((i + 1) * k) / n;
      writer.write(unnumbered ? 0 : next++);
    }
  }
  tagDb.commit();
  tracksDb.commit();
  tagDb.checkpoint();
  tracksDb.checkpoint();
}

}  // namespace

QString fingerprint(const Options& o) {
  // The schema too: a data set made before a change of tables or indexes is made again.
  QStringList schemaSql;
  for (schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Reference, schema::DbFile::TagBase,
                           schema::DbFile::Sync})
    schemaSql << schema::statements(f);
  // The first 12 hex digits of a SHA-1 over the schema statements of all four files.
  const QByteArray schemaHash =
      QCryptographicHash::hash(schemaSql.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return QStringLiteral("quarnel-benchgen v%1 tracks=%2 unnumbered=%3 performers=%4 seed=%5 schema=%6")
      .arg(kGeneratorVersion)
      .arg(o.tracks)
      .arg(o.unnumbered)
      .arg(o.performers)
      .arg(o.seed)
      .arg(QString::fromLatin1(schemaHash));
}

Summary generateDatabases(const QString& folder, const Options& o) {
  // Negative track counts also land here, under the unnumbered message.
  if (o.tracks < 0 || o.unnumbered < 0 || o.unnumbered > o.tracks)
    throw GeneratorError(QStringLiteral("The unnumbered count must lie between 0 and the number of tracks."));
  if (o.performers < 1) throw GeneratorError(QStringLiteral("At least one performer is needed."));
  for (DbFile f : {DbFile::Tracks, DbFile::Reference, DbFile::TagBase, DbFile::Sync}) {
    const QString p = dbfiles::pathIn(folder, f);
    // Any one of the four files being present refuses the whole folder.
    if (QFileInfo::exists(p))
      throw GeneratorError(QStringLiteral("%1 exists already; choose an empty folder.").arg(p));
  }
  if (!QDir().mkpath(folder)) throw GeneratorError(QStringLiteral("Cannot create the folder %1.").arg(folder));

  QElapsedTimer timer;
  timer.start();
  // This must come first: RawConnection opens without the create flag, so the files have to exist
  // already.
  schema::createMissingDatabases(folder);
  const QStringList performers = performerPool(o.performers, o.seed);
  {
    // Scoped so each connection closes, after its checkpoint, before the next files open and
    // before the time is read.
    RawConnection ref(dbfiles::pathIn(folder, DbFile::Reference));
    fillReference(ref, performers);
  }
  {
    RawConnection tracks(dbfiles::pathIn(folder, DbFile::Tracks));
    RawConnection tags(dbfiles::pathIn(folder, DbFile::TagBase));
    fillTracks(tracks, tags, performers, o);
  }
  // The performer count is the pool's actual size. The seconds include schema creation, since the
  // timer starts right after validation.
  return {o.tracks, o.unnumbered, static_cast<int>(performers.size()), timer.elapsed() / 1000.0};
}

}  // namespace benchgen
