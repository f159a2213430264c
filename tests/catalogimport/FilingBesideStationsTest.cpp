// A catalogue reading on a network folder, where an open read of quarnel.mdb
// or data.mdb holds every other connection's commit off: another station
// that saves while the window answers between the filed rows commits at once.
#include "ImportFixture.h"

#include "widgets/DriveList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTimer>

using catalogue::Format;

namespace {

class FilingBesideStations : public ImportFixture {
 protected:
  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_F(FilingBesideStations, AnotherStationsWritesBetweenTheRowsDoNotWait) {
  addPerformer("Band");
  addTrack("Band", "Titel 7");
  QList<Row> many;
  for (int i = 0; i < 2000; ++i) many << Row{{"artiest", "Band"}, {"Titel", QStringLiteral("Titel %1").arg(i)}, {"path", "x"}};
  setCatalogueOpener([&](const QString&, Format) { return std::make_unique<ListedRows>(many); });
  const QString medium = emptyDrive("medium");
  QDir().mkpath(medium + "/kelvasto");
  QFile(medium + "/kelvasto/kelvasto.mdb").open(QIODevice::WriteOnly);
  const QString dest = emptyDrive("dest");
  setDrives({dest, medium});
  ASSERT_NE(openWindow(), nullptr);
  const qint64 track = open("quarnel.mdb").scalar("SELECT MIN(id) FROM Audio").toLongLong();

  // The other station saves a track and a language every few milliseconds
  // while the window answers; counted are the saves made between rows.
  auto* gauge = control<QProgressBar>("barStatus");
  int betweenRows = 0;
  QStringList refusals;
  QTimer station;
  station.setInterval(5);
  QObject::connect(&station, &QTimer::timeout, [&] {
    if (gauge->value() <= 0 || gauge->value() >= 2000 || betweenRows >= 30) return;
    ++betweenRows;
    for (const QString& refused :
         {writeWithoutWaiting(install_->dbFolder() + "/quarnel.mdb", "UPDATE Audio SET Comment = ? WHERE id = ?",
                              {QStringLiteral("opslag %1").arg(betweenRows), track}),
          writeWithoutWaiting(install_->dbFolder() + "/data.mdb", "INSERT INTO Talen (Taal) VALUES (?)",
                              {QStringLiteral("Taal %1").arg(betweenRows)})})
      if (!refused.isEmpty()) refusals << refused;
  });
  station.start();
  chooseDrive(control<DriveList>("Drive1"), medium);
  station.stop();

  EXPECT_GE(betweenRows, 3);
  EXPECT_TRUE(refusals.isEmpty()) << refusals.join("|").toStdString();
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(workRows(Format::Old, false).size(), 1999);
  ASSERT_EQ(workRows(Format::Old, true).size(), 1);
  EXPECT_EQ(workRows(Format::Old, true)[0].text("titel"), "Titel 7");
}

}  // namespace
