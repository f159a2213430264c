// The frames of the main window's child windows: however a window or its frame
// goes, no empty frame stays behind and nothing reaches a frame that is being
// destroyed.
#include "widgets/WindowRegistry.h"

#include "CaseNames.h"
#include "TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

const QString kName = QStringLiteral("frmRegistryProbe");

// A child window with a close button of its own, as the program's windows have.
// It tells how many handlers wait for its death (Qt's own among them), and
// notes that number when it dies: once its frame's destruction has begun, the
// frame's handler must no longer be among them, since it would reach that
// half-destroyed frame.
class ProbeWindow : public QWidget {
 public:
  explicit ProbeWindow(std::optional<int>* waitingAtEnd) : waitingAtEnd_(waitingAtEnd) {
    setWindowTitle(QStringLiteral("Proef"));
    auto* button = new QPushButton(QStringLiteral("Sluiten"), this);
    button->setObjectName(QStringLiteral("cmdSluiten"));
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("txtProef"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button);
    layout->addWidget(field);
    field->setFocus();  // where the window wants the keyboard when it shows
  }
  ~ProbeWindow() override { *waitingAtEnd_ = waiting(); }
  int waiting() const { return receivers(SIGNAL(destroyed(QObject*))); }

 private:
  std::optional<int>* waitingAtEnd_;
};

enum class Road { WindowClosesItself, FrameIsClosed, FrameIsDeleted, CloseAll, AreaGoes };

struct RoadCase {
  const char* name;
  Road road;
  bool frameOutlivesWindow;  // the window dies first, and its frame follows it
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class RegistryFrame : public ::testing::TestWithParam<RoadCase> {
 protected:
  void SetUp() override {
    area_ = std::make_unique<QMdiArea>();
    area_->resize(800, 600);
    area_->show();
    reg().setMdiArea(area_.get());
    reg().define(kName, WindowDefinition{WindowKind::Child, false, [this] { return new ProbeWindow(&waitingAtEnd_); }, {}});
  }
  void TearDown() override {
    reg().closeAll();
    reg().setMdiArea(nullptr);
  }
  static WindowRegistry& reg() { return WindowRegistry::instance(); }

  std::unique_ptr<QMdiArea> area_;
  std::optional<int> waitingAtEnd_;
};

TEST_P(RegistryFrame, NoEmptyFrameStaysAndNothingReachesAFrameThatIsGoing) {
  QWidget* shown = reg().show(kName);
  ASSERT_NE(shown, nullptr);
  QPointer<QWidget> window(shown);
  // Held as a plain widget: the frame's own type is gone once its destruction has begun.
  QPointer<QWidget> frame(window->parentWidget());
  ASSERT_NE(qobject_cast<QMdiSubWindow*>(frame.data()), nullptr);
  ASSERT_EQ(area_->subWindowList().size(), 1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(area_.get()));
  // In its frame it keeps the control it chose for the keyboard.
  EXPECT_EQ(QApplication::focusWidget(), window->findChild<QLineEdit*>(QStringLiteral("txtProef")));
  const int waitingWhileFramed = static_cast<ProbeWindow*>(window.data())->waiting();

  switch (GetParam().road) {
    case Road::WindowClosesItself:
      QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSluiten")), Qt::LeftButton);
      break;
    case Road::FrameIsClosed:
      reg().close(kName);
      break;
    case Road::FrameIsDeleted:
      delete frame.data();
      break;
    case Road::CloseAll:
      reg().closeAll();
      break;
    case Road::AreaGoes:
      area_.reset();
      break;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() && frame.isNull(); }, 2000))
      << "window " << (window ? "stays" : "gone") << ", frame " << (frame ? "stays" : "gone");
  ASSERT_TRUE(waitingAtEnd_.has_value());
  if (GetParam().frameOutlivesWindow)
    EXPECT_EQ(*waitingAtEnd_, waitingWhileFramed) << "the frame waits for its window to go";
  else
    EXPECT_EQ(*waitingAtEnd_, waitingWhileFramed - 1) << "the frame's handler would reach it while it is destroyed";
  // What was posted to the frame before it went is handled now, and nothing of it is left.
  QTest::qWait(20);
  if (area_) EXPECT_TRUE(area_->subWindowList().isEmpty());
  EXPECT_FALSE(reg().isLoaded(kName));

  // The window opens again in a frame of its own, which goes with it.
  QPointer<QWidget> again(reg().show(kName));
  ASSERT_FALSE(again.isNull());
  if (area_) EXPECT_EQ(area_->subWindowList().size(), 1);
  QPointer<QWidget> newFrame(again->parentWidget());
  again->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.isNull() && newFrame.isNull(); }, 2000));
  if (area_) EXPECT_TRUE(area_->subWindowList().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, RegistryFrame,
                         ::testing::Values(RoadCase{"the window closes itself", Road::WindowClosesItself, true},
                                           RoadCase{"the frame is closed", Road::FrameIsClosed, true},
                                           RoadCase{"the frame is deleted", Road::FrameIsDeleted, false},
                                           RoadCase{"every window is closed at once", Road::CloseAll, false},
                                           RoadCase{"the child area goes", Road::AreaGoes, false}),
                         ReadableName());

}  // namespace
