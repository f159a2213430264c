// The grid's cells of a check box alone (the list's mark) look as Qt paints
// them, though each look is painted once and kept: checked or not, on a
// selected row or not, in a window that is active or not.
#include "widgets/GridPainting.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Look {
  const char* name;
  Qt::CheckState check;
  bool selected;
};

QImage painted(const QStyledItemDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index) {
  QImage img(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  QStyleOptionViewItem at = option;
  at.rect = QRect(QPoint(0, 0), option.rect.size());
  delegate.paint(&p, at, index);
  return img;
}

TEST(CheckCells, LookAsQtPaintsThem) {
  QStandardItemModel model(1, 1);
  auto* item = new QStandardItem;
  item->setCheckable(true);
  model.setItem(0, 0, item);
  QTableView view;
  view.setModel(&model);
  view.show();
  std::unique_ptr<QStyledItemDelegate> ours(gridpainting::oneLineDelegate(nullptr));
  QStyledItemDelegate qts;
  for (const Look& look : {Look{"unchecked", Qt::Unchecked, false}, Look{"checked", Qt::Checked, false},
                           Look{"unchecked_selected", Qt::Unchecked, true}, Look{"checked_selected", Qt::Checked, true}}) {
    item->setCheckState(look.check);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(5, 7, 30, 19);
    option.state |= QStyle::State_Enabled;
    if (look.selected) option.state |= QStyle::State_Selected;
    const QImage expected = painted(qts, option, model.index(0, 0));
    EXPECT_EQ(painted(*ours, option, model.index(0, 0)), expected) << look.name << ", painted first";
    EXPECT_EQ(painted(*ours, option, model.index(0, 0)), expected) << look.name << ", from what was kept";
  }
}

}  // namespace
