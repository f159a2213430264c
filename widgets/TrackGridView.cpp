/*
 * A table view that shows only a ScreenRows window of its model and scrolls vertically by moving
 * that window's top row, not the viewport. The current source row lives in current_, apart from
 * the window. showCurrent maps it onto the view's current index and selection after every move of
 * the row or the window, and currentChanged maps a user's clicks back. syncing_, set through Flag,
 * marks changes the view makes itself, so currentChanged and barMoved ignore them. The vertical
 * scroll bar ranges over top rows. A resize recomputes how many rows fit, and grid lines are
 * filled in after the base painting.
 */
#include "widgets/TrackGridView.h"

#include "widgets/GridPainting.h"
#include "widgets/ScreenRows.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// Sets a flag for the length of a scope.
class Flag {
 public:
  // The old value is restored rather than false, so nested Flags keep the flag set until the
  // outermost one ends.
  explicit Flag(bool& f) : f_(f), old_(f) { f_ = true; }
  ~Flag() { f_ = old_; }

 private:
  bool& f_;
  bool old_;
};

}  // namespace

TrackGridView::TrackGridView(QAbstractItemModel* rows, QWidget* parent)
    : QTableView(parent), screen_(new ScreenRows(rows, this)) {
  setModel(screen_);
  setVerticalScrollMode(ScrollPerItem);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setItemDelegate(gridpainting::oneLineDelegate(this));
  gridpainting::paintScrollBarsInBands(this);
  // The table keeps its cells a pixel short of each grid line; the lines
  // themselves the grid fills in (paintGridLines).
  setGridStyle(Qt::NoPen);
  // A row can be dragged (onto the audio-CD window): Qt's own drag of the current row.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  // After a source reset there is no current row; ScreenRows sets the top back to 0 itself.
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { current_ = -1; });
  // Each move of the top puts the scroll bar back in line and re-marks the current row.
  connect(screen_, &ScreenRows::topChanged, this, [this] {
    updateGeometries();
    showCurrent();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TrackGridView::barMoved);
}

QAbstractItemModel* TrackGridView::rows() const { return screen_->source(); }

int TrackGridView::topRow() const { return screen_->top(); }

void TrackGridView::setTopRow(int row) { screen_->setTop(row); }

int TrackGridView::rowsOnScreen() const { return screen_->rowCount(); }

void TrackGridView::setCurrent(int row) {
  if (row == current_) return;
  current_ = row;
  emit currentRowChanged(row);
}

void TrackGridView::setCurrentRow(int row, bool scroll) {
  const int total = screen_->total();
  if (total == 0) return;
  // The row is clamped to the list. With scroll, the top moves just enough: top 10, capacity 5 and
  // row 17 give top 13, so row 17 is the last row on screen. An empty list changes nothing.
  row = qBound(0, row, total - 1);
  if (scroll && row < screen_->top())
    screen_->setTop(row);
  else if (scroll && row >= screen_->top() + screen_->capacity())
    screen_->setTop(row - screen_->capacity() + 1);
  setCurrent(row);
  showCurrent();
}

bool TrackGridView::setCurrentRowOnScreen(int row) {
  // Only a row already on screen becomes current; the window does not move.
  if (screen_->toScreen(row) < 0) return false;
  setCurrent(row);
  showCurrent();
  return true;
}

// The view's own current index follows the list's current row while it is on
// screen. Following it never scrolls sideways: a narrow grid at its first
// layout would otherwise scroll the mark column out of view.
void TrackGridView::showCurrent() {
  Flag f(syncing_);
  QScrollBar* across = horizontalScrollBar();
  const int acrossAt = across->value();
  struct KeepAcross {
    QScrollBar* bar;
    int value;
    ~KeepAcross() { bar->setValue(value); }
  } keep{across, acrossAt};
  const int r = current_ >= 0 ? screen_->toScreen(current_) : -1;
  if (r < 0) {
    clearSelection();
    // NoUpdate moves the current index without touching the selection, which was just cleared.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const QModelIndex i = screen_->index(r, column_);
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  selectRow(r);  // exactly the current row is highlighted
}

void TrackGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Changes made while syncing, and invalid indexes, are ignored. A user's move records its column
  // and turns the screen row into a source row.
  if (syncing_ || !current.isValid()) return;
  column_ = current.column();
  setCurrent(screen_->toSource(current.row()));
  // The selectRow below moves the current index again, so it runs under syncing_ and does not come
  // back through here.
  Flag f(syncing_);
  selectRow(current.row());
}

void TrackGridView::paintEvent(QPaintEvent* e) {
  QTableView::paintEvent(e);
  if (showGrid()) paintGridLines(e->region());
}

// Qt's table draws its grid lines with a pen, which the raster engine draws
// pixel by pixel: a third of the work of painting a screen of the grid. The
// same lines, in the same places and colour, are filled as rectangles a pixel
// wide, which the engine fills row by row at once.
void TrackGridView::paintGridLines(const QRegion& region) {
  const QHeaderView* across = horizontalHeader();
  const QHeaderView* down = verticalHeader();
  if (across->count() == 0 || down->count() == 0) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QColor color =
      QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  const bool rightToLeft = isRightToLeft();
  // Dirty rectangles are clipped to the end of the last column and row, so no lines are drawn in
  // the empty space past them.
  const int lastX = across->length() - across->offset() - (rightToLeft ? 0 : 1);
  const int lastY = down->length() - down->offset() - 1;
  const bool leftTopLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
  QPainter p(viewport());
  for (QRect dirty : region) {
    dirty.setBottom(qMin(dirty.bottom(), lastY));
    // In a right-to-left layout the columns end at the left, so the clip is on the left side.
    if (rightToLeft) dirty.setLeft(qMax(dirty.left(), viewport()->width() - lastX));
    else dirty.setRight(qMin(dirty.right(), lastX));
    if (!dirty.isValid()) continue;
    int left = across->visualIndexAt(dirty.left());
    int right = across->visualIndexAt(dirty.right());
    if (rightToLeft) qSwap(left, right);
    // visualIndexAt gives -1 for a point past the last section; the nearest end section is used
    // instead.
    if (left == -1) left = 0;
    if (right == -1) right = across->count() - 1;
    int bottom = down->visualIndexAt(dirty.bottom());
    if (bottom == -1) bottom = down->count() - 1;
    const int top = down->visualIndexAt(dirty.top());
    // A rectangle that starts below every row has no row lines to draw.
    if (top == -1 || top > bottom) continue;
    for (int v = top; v <= bottom; ++v) {
      const int row = down->logicalIndex(v);
      if (down->isSectionHidden(row)) continue;
      // Each row's line lies on its last pixel row.
      p.fillRect(QRect(dirty.left(), rowViewportPosition(row) + rowHeight(row) - 1, dirty.width(), 1), color);
    }
    for (int h = left; h <= right; ++h) {
      const int column = across->logicalIndex(h);
      if (across->isSectionHidden(column)) continue;
      // Each column's line lies on its right edge, or on its left edge in a right-to-left layout.
      const int x = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
      p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
    }
    // With a header hidden, the style may ask for the top or left border line that the header
    // would have covered. It is drawn only where the dirty rectangle begins on that edge.
    if (leftTopLines && across->isHidden()) {
      const int row = down->logicalIndex(top);
      if (!down->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
        p.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), color);
    }
    if (leftTopLines && down->isHidden()) {
      const int column = across->logicalIndex(left);
      if (!across->isSectionHidden(column)) {
        const int x = columnViewportPosition(column) + (rightToLeft ? columnWidth(left) - 1 : 0);
        if (x == (rightToLeft ? dirty.right() : dirty.left())) p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
      }
    }
  }
}

void TrackGridView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  updateCapacity();
}

void TrackGridView::updateCapacity() {
  // A partly visible row is not counted: a 300-pixel viewport with 22-pixel rows holds 13.
  const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
  screen_->setCapacity(qMax(1, viewport()->height() / rowHeight));
  showCurrent();
}

void TrackGridView::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) return QTableView::wheelEvent(e);
  // One 120-unit notch moves three rows, so dy 240 moves the top up six rows. Integer division
  // makes a delta under 120 move nothing.
  screen_->setTop(screen_->top() - dy / 120 * 3);
  e->accept();
}

void TrackGridView::keyPressEvent(QKeyEvent* e) {
  // A page is one row less than the screen, so one row stays in view across a page. Without a
  // current row, moves start from the top row.
  const int page = qMax(1, screen_->capacity() - 1);
  const int from = current_ < 0 ? screen_->top() : current_;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  int to = 0;
  switch (e->key()) {
    case Qt::Key_Up: to = from - 1; break;
    // With no current row, Down takes the top row itself rather than the row below it.
    case Qt::Key_Down: to = current_ < 0 ? from : from + 1; break;
    case Qt::Key_PageUp: to = from - page; break;
    case Qt::Key_PageDown: to = from + page; break;
    case Qt::Key_Home:
      if (!ctrl) return QTableView::keyPressEvent(e);
      to = 0;
      break;
    case Qt::Key_End:
      if (!ctrl) return QTableView::keyPressEvent(e);
      to = screen_->total() - 1;
      break;
    default: return QTableView::keyPressEvent(e);
  }
  // A negative target, such as Ctrl+End on an empty list, is lifted to 0. setCurrentRow clamps the
  // upper end and does nothing on an empty list.
  setCurrentRow(qMax(0, to));
  e->accept();
}

void TrackGridView::barMoved(int value) {
  // Bar moves the view makes itself are ignored.
  if (syncing_) return;
  screen_->setTop(value);
}

void TrackGridView::scrollContentsBy(int dx, int) {
  // Rows scroll by changing what the screen shows, never by moving the viewport.
  QTableView::scrollContentsBy(dx, 0);
}

// Qt's scrollTo may still scroll sideways to reach a cell, but any vertical move it makes is
// undone without signals. The bar goes back to the window's top, and the header offset back to 0,
// since screen rows always start at the viewport's top.
void TrackGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  Flag f(syncing_);
  const int top = screen_->top();
  QTableView::scrollTo(index, hint);
  QSignalBlocker b(verticalScrollBar());
  verticalScrollBar()->setValue(top);
  verticalHeader()->setOffset(0);
}

void TrackGridView::updateGeometries() {
  Flag f(syncing_);
  QTableView::updateGeometries();
  QScrollBar* bar = verticalScrollBar();
  QSignalBlocker b(bar);
  // The bar counts top rows, not pixels, and a page step is one screen of rows.
  bar->setRange(0, screen_->maxTop());
  bar->setPageStep(screen_->capacity());
  bar->setSingleStep(1);
  bar->setValue(screen_->top());
  verticalHeader()->setOffset(0);
}
