// Every writer's journal row is the track as it is stored, column by column:
// the playout side reads an added or changed track from the journal, and a
// column left empty there while the track holds a value (a table default
// such as the play counter or the hour flags) stops a reader that takes it as
// a number. Each writer runs as its window calls it; the expectation is the
// stored track read with a plain query, minus the few values a writer puts in
// of its own (the batch's path, marker and date, the editor's typed TAG code
// and its "-" for an empty carried text, an import time read again).
#include "CaseNames.h"
#include "TestSupport.h"
#include "Writers.h"

#include "batch/RunWrites.h"
#include "data/Schema.h"

#include <QDateTime>
#include <QHash>
#include <gtest/gtest.h>

namespace {

using writers::Writer;

constexpr int kSeeded = 4;  // tracks there before the writer, numbered 100 ...
const QString kBox = QStringLiteral("TS0 ");  // the editor's TAG-code box on a changed track

// The columns of a table as its database declares them, with their types.
QList<std::pair<QString, QString>> declaredColumns(const Database& db, const QString& table) {
  QList<std::pair<QString, QString>> out;
  for (const Row& r : db.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}))
    out.append({r.text("name"), r.text("type").section(QLatin1Char(' '), 0, 0).toUpper()});
  return out;
}

// A value of each declared type, different per column.
QVariant sampleValue(const QString& type, const QString& column, int n) {
  if (type == "INTEGER") return n;
  if (type == "REAL") return n + 0.5;
  if (type == "NUMERIC") return n * 3;
  return QStringLiteral("%1 %2").arg(column).arg(n);
}

bool same(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toString() == b.toString();
}
QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('"') + v.toString() + QLatin1Char('"'); }
QDateTime timeOf(const QVariant& v) { return QDateTime::fromString(v.toString(), Qt::ISODate); }

class JournalRowIsStoredTrack : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    writers::setUpInstallation(inst_);
    schema::createDatabase(listJournalPath(), schema::DbFile::Sync);
    // Seeded tracks with a value in every column, but an empty text and a
    // column without a value.
    const Database t = tracks();
    const auto columns = declaredColumns(t, "Audio");
    t.transaction([&] {
      for (int i = 0; i < kSeeded; ++i) {
        Row r;
        int n = 10 * i;
        for (const auto& [name, type] : columns)
          if (name != "id") r.set(name, sampleValue(type, name, ++n));
        r.set("tracknr", 100 + i);
        r.set("TrackID", QStringLiteral("TS%1").arg(i));
        r.set("Artiest", "SEEDED");
        r.set("Titel", QStringLiteral("TITEL %1").arg(i));
        r.set("Type", "NORM");
        r.set("Marker", -1);
        r.set("import", "2020-02-03T04:05:06");
        r.set("Laatst_gedraaid", "2024-03-01T20:15:00");
        r.set("TitelSABUMA", "");
        r.set("Field2", QVariant());
        ids_ << t.insert("Audio", r);
      }
    });
    before_ = tracksByNumber();
  }

  QString listJournalPath() const { return writers::listJournalPath(inst_); }
  QString journalPath() const {
    return writers::editorJournal(GetParam()) ? writers::editorJournalPath(inst_) : listJournalPath();
  }
  Database tracks() const { return Database::open(inst_.dbFolder() + "/quarnel.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  QHash<qint64, Row> tracksByNumber() const { return writers::tracksByNumber(tracks()); }

  // --- the writers, as their windows call them ------------------------------

  void catalogueRun(catalogue::Format f) {
    const Database work = writers::createCatalogueWork(inst_.path("work.mdb"), f);
    // New tracks and a duplicate, each work column with a value.
    for (bool dupes : {false, true}) {
      const QString table = dupes ? catalogue::dupesTable() : catalogue::newTracksTable(f);
      const auto columns = declaredColumns(work, table);
      for (int i = 0; i < (dupes ? 1 : 2); ++i) {
        Row r;
        int n = 500 + 50 * i + (dupes ? 200 : 0);
        for (const auto& [name, type] : columns)
          if (name != "id") r.set(name, sampleValue(type, name, ++n));
        r.set("Marker", -1);
        r.set("artiest", QStringLiteral("Artiest %1%2").arg(dupes ? QStringLiteral("D") : QString()).arg(i));
        r.set("titel", QStringLiteral("Titel %1").arg(i));
        r.set("jaartal", 1981 + i);
        r.set("type", "HITS");
        r.set("path", f == catalogue::Format::Old ? QStringLiteral("\\kelvasto\\1980\\t%1%2.mp2").arg(int(dupes)).arg(i)
                                                  : QStringLiteral("pop\\t%1%2.mp3").arg(int(dupes)).arg(i));
        work.insert(table, r);
      }
    }
    const importrun::Report r = writers::catalogueImport(inst_, f, work, journal(), false);
    ASSERT_TRUE(r.fatal.isEmpty()) << r.fatal.toStdString();
    ASSERT_TRUE(r.problems.isEmpty()) << r.problems.join(" | ").toStdString();
    expectedRows_ = 3;
  }

  void audioRun() {
    const QString source = inst_.path("bron");
    ASSERT_TRUE(writers::writeSoundFiles(source, 2, 8000));  // one second, 8 kHz mono
    audioimport::RunSettings rs = writers::audioSettings(source);  // no hours typed: the table's
    rs.destination = source + QLatin1Char('/');
    rs.mix = 1500;
    const writers::AudioCounts counts = writers::audioImport(inst_, journal(), writers::soundFileNames(2), rs);
    ASSERT_EQ(counts.notImported, 0);
    expectedRows_ = 2;
  }

  void batchRun() {
    const Database t = tracks(), j = journal();
    batch::RunWrites w(t, j);
    ASSERT_TRUE(w.begin());
    const QVector<qint64> changed = ids_.mid(0, 3);
    w.updateAll(changed, Row{{"Jaartal", 1977}, {"M3", 0}});
    ASSERT_TRUE(w.remove(ids_[3], batchTime_));
    w.clearMarks(changed);
    ASSERT_TRUE(w.appendChanged(changed, batchTime_));
    ASSERT_TRUE(w.commit());
    expectedRows_ = 4;
  }

  void editorSave(bool isNew) {
    EditorValues v = writers::typedTrack(inst_, QStringLiteral("Nieuw"), QStringLiteral("andere titel"));
    v.taal = QStringLiteral("Engels");
    v.genre = QStringLiteral("Pop");
    v.tempo = QStringLiteral("Snel");
    const tracksave::Target target = isNew ? tracksave::Target{} : writers::changedTrack(ids_[0], v, kBox);
    const QStringList failures = writers::editorSave(inst_, tracks(), journal(), v, target);
    ASSERT_TRUE(failures.isEmpty()) << failures.join(" | ").toStdString();
    expectedRows_ = 1;
  }

  // The value a writer puts into a journal column of its own, when it does;
  // an invalid QVariant where the row carries the stored value.
  QVariant ownValue(const QString& column, const Row& track) const {
    const auto is = [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    switch (GetParam()) {
      case Writer::BatchRun:
        if (is("path")) return QStringLiteral("-");
        if (is("Marker")) return 0;
        if (is("import")) return batchTime_.toString("yyyy-MM-ddTHH:mm:ss");
        return {};
      case Writer::EditorNew:
      case Writer::EditorChanged: {
        if (is("TrackID") && GetParam() == Writer::EditorChanged) return kBox;
        // The texts the editor only carries: "-" for a zero-length one.
        static const QStringList carried{
            "Original", "Artiest2", "Artiest1SABUMA", "Artiest2SABUMA", "TitelSABUMA", "UitvoeringSABUMA",
            "DeelSABUMA", "ISRC-SABUMA", "Componist2SABUMA", "ArrangeurSABUMA", "DirigentSABUMA", "OrkestSABUMA",
            "CategorieMuziekSABUMA", "TitelDragerSABUMA", "RDS-Text", "WEB-Text", "WEBmaxReq", "sounddisk",
            "soundpath", "soundfile"};
        const QVariant stored = track.value(column);
        if (carried.contains(column, Qt::CaseInsensitive) && !stored.isNull() && stored.toString().isEmpty())
          return QStringLiteral("-");
        return {};
      }
      default: return {};
    }
  }

  TempInstall inst_;
  QVector<qint64> ids_;
  QHash<qint64, Row> before_;  // the tracks as they were before the writer
  QDateTime batchTime_ = QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10));
  int expectedRows_ = 0;
};

TEST_P(JournalRowIsStoredTrack, EveryJournalColumnHoldsWhatTheTrackStores) {
  const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
  switch (GetParam()) {
    case Writer::OldCatalogue: catalogueRun(catalogue::Format::Old); break;
    case Writer::NewCatalogue: catalogueRun(catalogue::Format::New); break;
    case Writer::AudioFiles: audioRun(); break;
    case Writer::BatchRun: batchRun(); break;
    case Writer::EditorNew: editorSave(true); break;
    case Writer::EditorChanged: editorSave(false); break;
    default: break;  // not among this test's cases
  }
  if (HasFatalFailure()) return;
  const QDateTime end = QDateTime::currentDateTime().addSecs(1);

  const QHash<qint64, Row> now = tracksByNumber();
  QStringList columns;
  for (const auto& [name, type] : declaredColumns(journal(), "Audio"))
    if (name.compare("Action", Qt::CaseInsensitive) != 0) columns << name;
  ASSERT_GT(columns.size(), 100);

  const QVector<Row> rows = journal().rows("SELECT * FROM Audio ORDER BY rowid");
  ASSERT_EQ(rows.size(), expectedRows_);
  for (const Row& j : rows) {
    const qint64 number = j.integer("tracknr");
    // A deleted track's row is the track as it stood before its delete.
    const bool deleted = j.integer("Action") == 4;
    const Row track = deleted ? before_.value(number) : now.value(number);
    SCOPED_TRACE(QStringLiteral("track %1, action %2").arg(number).arg(j.integer("Action")).toStdString());
    ASSERT_FALSE(track.isEmpty()) << "a journal row without its track";
    for (const QString& c : columns) {
      const QVariant want = ownValue(c, track);
      const QVariant got = j.value(c);
      if (c.compare("import", Qt::CaseInsensitive) == 0 &&
          (GetParam() == Writer::OldCatalogue || GetParam() == Writer::NewCatalogue)) {
        // A duplicate's journal row reads the clock again: not before the track's.
        EXPECT_GE(timeOf(got), timeOf(track.value(c)));
        EXPECT_LE(timeOf(got), end);
        EXPECT_GE(timeOf(got), start);
        continue;
      }
      const QVariant expected = want.isValid() ? want : track.value(c);
      EXPECT_TRUE(same(got, expected)) << c.toStdString() << ": journal " << shown(got).toStdString() << ", track "
                                       << shown(expected).toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, JournalRowIsStoredTrack,
    ::testing::Values(Writer::OldCatalogue, Writer::NewCatalogue, Writer::AudioFiles, Writer::BatchRun, Writer::EditorNew,
                      Writer::EditorChanged),
    ReadableName());

}  // namespace
