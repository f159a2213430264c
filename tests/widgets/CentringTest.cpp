// Where windows appear: over the middle of their owner, or of the screen.
#include "widgets/Centring.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Halving uses integer division: a width of 201 gives 100, so two middles can differ by one pixel
// on each axis.
QPoint middleOf(const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); }
QPoint middleOf(const QWidget& w) { return middleOf(w.geometry()); }
QPoint screenMiddle() { return middleOf(QGuiApplication::primaryScreen()->availableGeometry()); }

// The middles of two rectangles match to the pixel that halving an odd size leaves.
void expectNear(const QPoint& a, const QPoint& b) {
  // Two is one pixel of rounding on each axis.
  EXPECT_LE((a - b).manhattanLength(), 2) << a.x() << "," << a.y() << " against " << b.x() << "," << b.y();
}

class Centring : public ::testing::Test {
 protected:
  void SetUp() override {
    // The owner is shown so that its frame geometry is real. The window's odd size, 201 by 101,
    // exercises the rounding.
    owner.setGeometry(40, 60, 500, 300);
    owner.show();
    window.resize(201, 101);
  }

  QWidget owner;
  // Qt::Window makes this child a separate top-level window that still has owner as its parent.
  QWidget window{&owner, Qt::Window};
};

TEST_F(Centring, OverAShownOwnersMiddle) {
  centreOver(&window, &owner);
  expectNear(middleOf(window), middleOf(owner.frameGeometry()));
}

TEST_F(Centring, OverTheScreenWithoutAnOwnerOrWhenItIsHidden) {
  centreOver(&window, nullptr);
  expectNear(middleOf(window), screenMiddle());
  // Moving the window away first means only the second call can bring it back to the middle.
  window.move(0, 0);
  owner.hide();
  centreOver(&window, &owner);
  expectNear(middleOf(window), screenMiddle());
}

TEST_F(Centring, AControlsOwnerIsItsWindow) {
  QWidget* inside = new QWidget(&owner);
  inside->setGeometry(0, 0, 10, 10);
  inside->show();
  centreOver(&window, inside);
  expectNear(middleOf(window), middleOf(owner.frameGeometry()));
}

TEST_F(Centring, OnFirstShowOverTheParentThenWhereTheUserLeftIt) {
  const QPoint before = window.pos();
  centreOnFirstShow(&window, CentreOn::Parent);
  // Centring is deferred until the window is shown.
  EXPECT_EQ(window.pos(), before) << "nothing moves before the show";
  window.show();
  expectNear(middleOf(window), middleOf(owner.frameGeometry()));
  window.move(5, 7);  // the user moves it
  window.hide();
  window.show();
  // A later show keeps the user's position, so centring happens only on the first show.
  EXPECT_EQ(window.pos(), QPoint(5, 7));
}

TEST_F(Centring, OnFirstShowOverTheScreenWhateverItsParent) {
  centreOnFirstShow(&window, CentreOn::Screen);
  window.show();
  expectNear(middleOf(window), screenMiddle());
}

}  // namespace
