// The track grid's lines: a line of the style's grid colour along the last
// pixel row of every row and the last pixel column of every column shown, as
// Qt's table draws them, wherever the grid is painted.
#include "widgets/TrackGridView.h"

#include "TestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 6;

class GridLines : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 0; r < kRows; ++r) {
      QList<QStandardItem*> row;
      for (int c = 0; c < kColumns; ++c) row << new QStandardItem(QStringLiteral("r%1 c%2").arg(r).arg(c));
      model.appendRow(row);
    }
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(21);
    grid.resize(500, 300);
    grid.show();
    for (int c = 0; c < kColumns; ++c) grid.setColumnWidth(c, 90 + 7 * c);
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    color = QColor::fromRgba(static_cast<QRgb>(grid.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &grid)));
  }

  // The viewport as painted now.
  QImage painted() { return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Where the lines must be, from the column widths and the row height alone.
  QVector<int> columnLines(int scrolled, const QVector<int>& hidden = {}) const {
    QVector<int> xs;
    int x = -scrolled;
    for (int c = 0; c < kColumns; ++c) {
      if (hidden.contains(c)) continue;
      x += 90 + 7 * c;
      xs << x - 1;
    }
    return xs;
  }

  // Checks every line inside the part of the viewport that holds cells.
  void expectLines(const QImage& img, const QVector<int>& xs) {
    const int width = qMin(img.width(), xs.last() + 1);
    const int rows = img.height() / 21;
    int wrong = 0;
    for (int x : xs) {
      if (x < 0 || x >= img.width()) continue;
      for (int y = 0; y < rows * 21; ++y) wrong += QColor(img.pixel(x, y)).rgb() != color.rgb();
    }
    for (int r = 1; r <= rows; ++r)
      for (int x = 0; x < width; ++x) wrong += QColor(img.pixel(x, r * 21 - 1)).rgb() != color.rgb();
    EXPECT_EQ(wrong, 0) << "pixels off the grid's lines";
    // Beside a line the cell shows, not the line.
    const int x = xs.first() - 3;
    if (x >= 0) EXPECT_NE(QColor(img.pixel(x, 10)).rgb(), color.rgb());
  }

  QStandardItemModel model;
  TrackGridView grid{&model};
  QColor color;
};

TEST_F(GridLines, AlongEveryRowAndColumnOfTheScreen) { expectLines(painted(), columnLines(0)); }

TEST_F(GridLines, FollowAHiddenColumnAndASidewaysScroll) {
  grid.setColumnHidden(2, true);
  grid.horizontalScrollBar()->setValue(1);
  grid.setTopRow(50);
  const QImage img = painted();
  ASSERT_GT(grid.horizontalHeader()->offset(), 0);
  expectLines(img, columnLines(grid.horizontalHeader()->offset(), {2}));
}

}  // namespace
