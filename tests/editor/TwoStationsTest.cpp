// Two programs on one database folder, as stations sharing it work: both show
// the same track, the other station changes one field and saves, then this
// one changes another field and saves. Neither save undoes the other.
#include "EditorTestSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using TwoStations = EditorTest;

TEST_F(TwoStations, ATitleSavedHereKeepsTheYearSavedAtTheOtherStation) {
  Row stored = sampleTrack();
  stored.set("Jaartal", 1995);
  stored.set("Jaarcat", 90);
  stored.set("path", wav("waterloo.wav", 165000));  // plays the 2:45 that is stored
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  ASSERT_EQ(control<QLineEdit>("txtJaar")->text(), "1995");

  // The other station: its own program on the same folder, its editor on the
  // same track, 2001 typed into the year box and saved.
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  other.setProcessEnvironment(env);
  other.start(QStringLiteral(OTHER_STATION_EDITOR), {inst.programFolder(), QString::number(id), "2001"});
  ASSERT_TRUE(other.waitForFinished(60000));
  ASSERT_EQ(other.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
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

}  // namespace
