// The LED text display: green characters on a dark panel in a sunken frame,
// also inside a tool bar, as the track list shows its type.
#include "widgets/LedWidgets.h"

#include "TestSupport.h"

#include <QImage>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Pixels of the picture that are clearly green (the characters).
int greenPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 120 && c.blue() < 120) ++n;
    }
  return n;
}

TEST(LedText, ShowsGreenCharactersOnADarkPanelInASunkenFrame) {
  QToolBar bar;
  auto* led = new LedText(17, &bar);
  bar.addWidget(led);
  led->setAlignment(Qt::AlignCenter);
  led->setText("ALLES");
  bar.show();
  const QImage img = led->grab().toImage();
  ASSERT_GT(img.width(), 20);
  EXPECT_GT(greenPixels(img), 20) << "the characters are green";
  const QColor middleLeft = img.pixelColor(8, img.height() / 2);
  EXPECT_EQ(middleLeft, QColor(0x10, 0x18, 0x10)) << "the panel";
  const QColor top = img.pixelColor(img.width() / 2, 0), bottom = img.pixelColor(img.width() / 2, img.height() - 1);
  EXPECT_EQ(top, QColor(0x40, 0x40, 0x40)) << "the frame's darker side above";
  EXPECT_GT(bottom.lightness(), top.lightness()) << "and its lighter side below";

  QToolBar empty;
  auto* blank = new LedText(17, &empty);
  empty.addWidget(blank);
  empty.show();
  EXPECT_EQ(greenPixels(blank->grab().toImage()), 0) << "no text, no green";
}

}  // namespace
