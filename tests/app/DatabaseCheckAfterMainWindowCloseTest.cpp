// The main window closed while the database check's options are open: the
// options stay and the program runs on until they close, and a check started
// from them that finds tracks brings the main window back with the list
// showing those tracks.
#include "DatabaseCheckFixture.h"

#include "app/MainWindow.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

TEST_F(DatabaseCheck, ClosingTheMainWindowLeavesTheOptionsOpenAndTheProgramRunning) {
  addComplete("A", Row{{"Marker", -1}});
  MainWindow main;
  main.show();
  ASSERT_NE(openList(), nullptr);
  clickButton(8);
  ASSERT_NE(optionsWindow(), nullptr);
  bool optionsStayed = false;
  const int ran = stepsBeforeTheEnd({
      [&] { EXPECT_TRUE(main.close()); },  // the main window's close box
      [&] {
        optionsStayed = optionsWindow() && optionsWindow()->isVisible() && !main.isVisible();
        QTest::mouseClick(optionsWindow()->findChild<QPushButton*>("cmdQuit"), Qt::LeftButton);
      },
  });
  EXPECT_TRUE(optionsStayed);
  EXPECT_EQ(ran, 2) << "the program ends when the options, its last window, close; not before";
  EXPECT_EQ(marked(), QStringList{"A"});
}

// The main window closed, the options stay; a check run from them that finds
// tracks brings the main window back with the list showing those tracks.
struct FoundAfterClose {
  const char* name;
  bool data, files;
  const char* message;
};

void PrintTo(const FoundAfterClose& c, std::ostream* os) { *os << c.name; }

class AfterTheMainWindowClosed : public DatabaseCheck, public ::testing::WithParamInterface<FoundAfterClose> {};

TEST_P(AfterTheMainWindowClosed, TheTracksFoundAreShownInTheListAgain) {
  const FoundAfterClose& c = GetParam();
  addComplete("A");
  const qint64 odd = addComplete("B", Row{{"Genre", QVariant()}, {"path", install_->path("gone.wav")}});
  MainWindow main;
  main.show();
  ASSERT_NE(openList(), nullptr);
  clickButton(8);
  ASSERT_NE(optionsWindow(), nullptr);
  bool mainBack = false, listShown = false;
  QList<qint64> listed;
  const int ran = stepsBeforeTheEnd({
      [&] { EXPECT_TRUE(main.close()); },  // the main window's close box
      [&] {
        QWidget* w = optionsWindow();
        ASSERT_TRUE(w && w->isVisible() && !main.isVisible());
        if (c.data) QTest::mouseClick(w->findChild<QCheckBox*>("chkDatabase"), Qt::LeftButton, {}, QPoint(5, 5));
        if (c.files) QTest::mouseClick(w->findChild<QCheckBox*>("chkFiles"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
      },
      [&] {
        waitUntil([&] {
          auto* l = WindowRegistry::instance().find<TrackListWindow>("frmLijst");
          return optionsWindow() == nullptr && l && !l->checkRunning();
        });
        auto* l = WindowRegistry::instance().find<TrackListWindow>("frmLijst");
        mainBack = main.isVisible();
        listShown = l && l->isVisible() && l->grid()->isVisible();
        for (int r = 0; l && r < l->model()->rowCount(); ++r) listed << l->model()->idAt(r);
        main.close();  // the user closes the program
      },
  });
  EXPECT_EQ(ran, 3);
  EXPECT_TRUE(mainBack);
  EXPECT_TRUE(listShown);
  EXPECT_EQ(listed, QList<qint64>{odd});
  EXPECT_EQ(markedIds(), QList<qint64>{odd});
  EXPECT_EQ(messages_->texts(), QStringList{c.message});
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AfterTheMainWindowClosed,
                         ::testing::Values(FoundAfterClose{"IncompleteTracks", true, false, "Er zijn records in de "
                                                                                              "database met ontbrekende "
                                                                                              "gegevens, deze worden nu "
                                                                                              "getoond in de lijst"},
                                           FoundAfterClose{"MissingFiles", false, true,
                                                           "Er zijn tracks gevonden waarvan het geluidsbestand "
                                                           "ontbreekt"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
