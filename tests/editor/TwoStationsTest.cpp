// Two programs on one database folder, as stations sharing it work: both show
// the same track, the other station changes one field and saves, then this
// one changes another field and saves. Neither save undoes the other, and
// this station's journal row is the track as its save left it.
#include "EditorTestSupport.h"
#include "CaseNames.h"

#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class TwoStations : public EditorTest {
 protected:
  // The other station: its own program on the same folder, its editor on the
  // same track, `text` typed into `box` and saved.
  void otherStationTypes(qint64 id, const QString& box, const QString& text) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(OTHER_STATION_EDITOR), {inst.programFolder(), QString::number(id), box, text});
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  }
};

TEST_F(TwoStations, ATitleSavedHereKeepsTheYearSavedAtTheOtherStation) {
  Row stored = sampleTrack();
  stored.set("Jaartal", 1995);
  stored.set("Jaarcat", 90);
  stored.set("path", wav("waterloo.wav", 165000));  // plays the 2:45 that is stored
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  ASSERT_EQ(control<QLineEdit>("txtJaar")->text(), "1995");

  otherStationTypes(id, "txtJaar", "2001");
  ASSERT_EQ(track(id).integer("Jaartal"), 2001);

  // This station still shows 1995 and changes only the title.
  EXPECT_EQ(control<QLineEdit>("txtJaar")->text(), "1995");
  type("txtTitel", "Waterloo (live)");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();

  const Row t = track(id);
  EXPECT_EQ(t.text("Titel"), "WATERLOO (LIVE)");
  EXPECT_EQ(t.integer("Jaartal"), 2001);
  EXPECT_EQ(t.integer("Jaarcat"), 0);  // the category of 2001, as the other station stored it
  EXPECT_EQ(t.integer("Aantal_keer_gedraaid"), 12);
  // Each station's journal row is the track as its save left it.
  const QVector<Row> rows = journal();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].integer("Jaartal"), 2001);
  EXPECT_EQ(rows[0].text("Titel"), "WATERLOO");
  EXPECT_EQ(rows[1].integer("Jaartal"), 2001);
  EXPECT_EQ(rows[1].integer("Jaarcat"), 0);
  EXPECT_EQ(rows[1].text("Titel"), "WATERLOO (LIVE)");
}

TEST_F(TwoStations, AYearSavedHereKeepsTheTagCodeGivenAtTheOtherStation) {
  Row stored = sampleTrack();  // coded TA7
  stored.set("sounddisk", "schijf");  // no empty carried text: the journal row holds the stored value throughout
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  ASSERT_EQ(control<QLineEdit>("txtTrackID")->text(), "TA7");

  otherStationTypes(id, "txtTrackID", "TQ77");
  ASSERT_EQ(track(id).text("TrackID"), "TQ77");

  // This station still shows TA7 and changes only the year, twice.
  EXPECT_EQ(control<QLineEdit>("txtTrackID")->text(), "TA7");
  for (const char* year : {"1996", "1997"}) {
    type("txtJaar", year);
    save();
    EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
    const Row t = track(id);
    EXPECT_EQ(t.text("TrackID"), "TQ77");
    EXPECT_EQ(t.text("Jaartal"), year);
    ASSERT_FALSE(journal().isEmpty());
    expectJournalRowIsTrack(journal().last(), t);
  }
  EXPECT_EQ(journal().size(), 3);
}

// Another writer (a station's batch run, a check of the database) stores a
// change through its own connection while this station shows the track; this
// station then changes only the title.
struct ElsewhereCase {
  const char* name;
  Row stored;                   // the stored track's own values at the show
  Row elsewhere;                // what the other writer stores
  const char* otherFile;        // the file the other writer gives the track, or none
  Row expected;                 // the stored columns after this station's save
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

class TwoStationsElsewhere : public TwoStations, public ::testing::WithParamInterface<ElsewhereCase> {};

TEST_P(TwoStationsElsewhere, TheOtherChangeSurvivesATitleSavedHere) {
  const ElsewhereCase& c = GetParam();
  Row stored = sampleTrack();
  stored.set("Jaartal", 1995);
  stored.set("Jaarcat", 90);
  stored.set("path", wav("waterloo.wav", 180000));  // plays 3:00, stored as 2:45
  stored.set("sounddisk", "schijf");
  for (int i = 0; i < c.stored.size(); ++i) stored.set(c.stored.columns()[i], c.stored.at(i));
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);

  Row elsewhere = c.elsewhere;
  Row expected = c.expected;
  if (c.otherFile) {
    const QString file = wav(c.otherFile, 200000);
    elsewhere.set("path", file);
    expected.set("path", file);
  }
  tracksDb.update("Audio", "id", id, elsewhere);  // the test's own connection, not the window's

  type("txtTitel", "Waterloo (live)");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();

  const Row t = track(id);
  EXPECT_EQ(t.text("Titel"), "WATERLOO (LIVE)");
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(t.value(expected.columns()[i]).toString(), expected.at(i).toString()) << expected.columns()[i].toStdString();
  ASSERT_EQ(journal().size(), 1);
  expectJournalRowIsTrack(journal().last(), t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoStationsElsewhere,
    ::testing::Values(
        ElsewhereCase{"a TAG code", {}, {{"TrackID", "TQ77"}}, nullptr, {{"TrackID", "TQ77"}}},
        ElsewhereCase{"another file with the stored length", {}, {}, "remaster.wav",
                      {{"LengteMin", 2}, {"LengteSec", 45}}},
        ElsewhereCase{"a length corrected in its minutes", {}, {{"LengteMin", 4}}, nullptr,
                      {{"LengteMin", 4}, {"LengteSec", 45}}},
        ElsewhereCase{"a year without its category", {{"Jaarcat", 0}}, {{"Jaartal", 2035}}, nullptr,
                      {{"Jaartal", 2035}, {"Jaarcat", 0}}},
        ElsewhereCase{"nothing: the length measured here is written", {}, {}, nullptr,
                      {{"LengteMin", 3}, {"LengteSec", 0}}}),
    ReadableName());

}  // namespace
