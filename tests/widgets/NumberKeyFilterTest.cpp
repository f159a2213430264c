/*
 * Checks that a filtered line edit keeps only the allowed digits while Backspace still edits its
 * text.
 */
#include "widgets/NumberKeyFilter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(NumberKeyFilter, PassesDigitsAndControlKeysOnly) {
  QLineEdit box;
  NumberKeyFilter::install(&box, QStringLiteral("0123456789"));
  QTest::keyClicks(&box, "1a2");
  EXPECT_EQ(box.text(), "12");
  QTest::keyClick(&box, Qt::Key_Space);
  QTest::keyClick(&box, Qt::Key_Escape);
  // Neither the sign nor either separator is in the given set, so none of them gets through.
  QTest::keyClicks(&box, "-.,");
  EXPECT_EQ(box.text(), "12");
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text(), "1");
}
