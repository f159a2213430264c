// Which of the station's windows a refusal names as keeping the database
// open: those whose connection a run uses, by the title the window has at
// that moment, and only when the refusal is made on the window thread (an
// opening on a thread of its own must not read the windows' connections).
#include "CoreTestSupport.h"

#include "core/Database.h"
#include "core/HeldBy.h"
#include "core/OwnConnections.h"
#include "core/SideFiles.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class HeldBy : public ::testing::Test {
 protected:
  QString file() const { return sidefiles::databaseFileOf(inst_.dbFolder() + "/quarnel.mdb"); }
  TempInstall inst_;
  Database db_ = inst_.open("quarnel.mdb");
};

// The names given on another thread, as an opening there asks for them.
std::string namedOnAThreadOfItsOwn(const QString& file) {
  QStringList named{"not asked"};
  std::unique_ptr<QThread> thread(QThread::create([&] { named = heldby::titlesHolding(file); }));
  thread->start();
  thread->wait();
  return named.join(", ").toStdString();
}

// The names given on the window thread.
std::string named(const QString& file) { return heldby::titlesHolding(file).join(", ").toStdString(); }

}  // namespace

// A window whose caption follows what it shows (the editor's: the track)
// is named by its caption of the moment, not by the one it had when it
// registered.
TEST_F(HeldBy, AWindowIsNamedByItsTitleOfTheMoment) {
  QString caption = "Tracks Bewerken";
  ownconnections::Holder window([&] { return caption; },
                                {[this] { return QList<Database>{db_}; }, [] { return true; }, {}});
  EXPECT_EQ(named(file()), "Tracks Bewerken");
  caption = "ABBA - Waterloo";
  EXPECT_EQ(named(file()), "ABBA - Waterloo");
}

// On the window thread the window a run keeps the file open in is named; on
// a thread of its own (the database check's opening) none is.
TEST_F(HeldBy, WindowsAreNamedOnlyOnTheWindowThread) {
  bool read = false;
  ownconnections::Holder window("Catalogus", {[&] {
                                                read = true;
                                                return QList<Database>{db_};
                                              },
                                              [] { return true; }, {}});
  EXPECT_EQ(named(file()), "Catalogus");
  read = false;
  EXPECT_EQ(namedOnAThreadOfItsOwn(file()), "");
  EXPECT_FALSE(read) << "the window's connections were read on another thread";
}
