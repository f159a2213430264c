// The track list as the main toolbar opens it, maximised in the main window,
// on a small screen: every control of its tool bar is seen.
#include "CaseNames.h"
#include "ListFixture.h"

#include "app/MainWindow.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QToolBar>

// On a screen of 1024 by 768, and on a smaller one, the list, maximised in
// the main window, shows every control of its tool bar: the search box gives
// up width before anything is pushed behind the bar's overflow.
struct ScreenCase {
  const char* name;
  QSize screen;
  int searchBoxAtLeast;  // pixels of txtFast
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class OnAScreen : public ListFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(OnAScreen, EveryControlOfTheToolBarIsSeen) {
  MainWindow main;
  main.resize(GetParam().screen);
  main.show();
  auto* shownList = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show("frmLijst"));
  ASSERT_NE(shownList, nullptr);
  QApplication::processEvents();
  auto* bar = shownList->findChild<QToolBar*>("tlbLijst");
  ASSERT_NE(bar, nullptr);
  const QRect inside = shownList->rect();
  QSet<QWidget*> controls;  // the nine buttons, the type LED and its spin button, the quick search
  for (QAction* a : bar->actions())
    if (a->isVisible() && !a->isSeparator()) controls << bar->widgetForAction(a);
  for (const char* name : {"ledType", "spiType", "fraSnelzoeker", "txtFast", "optArtiest", "optTitel"})
    controls << shownList->findChild<QWidget*>(name);
  ASSERT_EQ(controls.size(), 15);
  for (QWidget* c : controls) {
    ASSERT_NE(c, nullptr);
    const QRect where(c->mapTo(shownList, QPoint(0, 0)), c->size());
    EXPECT_TRUE(c->isVisible() && inside.contains(where))
        << c->objectName().toStdString() << " at " << where.x() << "," << where.y() << " " << where.width() << "x"
        << where.height() << " in a list of " << inside.width() << "x" << inside.height();
  }
  for (QWidget* overflow : bar->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(overflow->isVisible());
  EXPECT_GE(shownList->findChild<QWidget*>("txtFast")->width(), GetParam().searchBoxAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Screens, OnAScreen,
                         ::testing::Values(ScreenCase{"1024 by 768", QSize(1024, 768), 260},
                                           ScreenCase{"800 by 600", QSize(800, 600), 120}),
                         ReadableName());
