#include "widgets/TrackGridView.h"

#include "widgets/GridPainting.h"
#include "widgets/ScreenRows.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// Sets a flag for the length of a scope.
class Flag {
 public:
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
  // A row can be dragged (onto the audio-CD window): Qt's own drag of the current row.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { current_ = -1; });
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
  row = qBound(0, row, total - 1);
  if (scroll && row < screen_->top())
    screen_->setTop(row);
  else if (scroll && row >= screen_->top() + screen_->capacity())
    screen_->setTop(row - screen_->capacity() + 1);
  setCurrent(row);
  showCurrent();
}

bool TrackGridView::setCurrentRowOnScreen(int row) {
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
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const QModelIndex i = screen_->index(r, column_);
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  selectRow(r);  // exactly the current row is highlighted
}

void TrackGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  column_ = current.column();
  setCurrent(screen_->toSource(current.row()));
  Flag f(syncing_);
  selectRow(current.row());
}

void TrackGridView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  updateCapacity();
}

void TrackGridView::updateCapacity() {
  const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
  screen_->setCapacity(qMax(1, viewport()->height() / rowHeight));
  showCurrent();
}

void TrackGridView::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) return QTableView::wheelEvent(e);
  screen_->setTop(screen_->top() - dy / 120 * 3);
  e->accept();
}

void TrackGridView::keyPressEvent(QKeyEvent* e) {
  const int page = qMax(1, screen_->capacity() - 1);
  const int from = current_ < 0 ? screen_->top() : current_;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  int to = 0;
  switch (e->key()) {
    case Qt::Key_Up: to = from - 1; break;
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
  setCurrentRow(qMax(0, to));
  e->accept();
}

void TrackGridView::barMoved(int value) {
  if (syncing_) return;
  screen_->setTop(value);
}

void TrackGridView::scrollContentsBy(int dx, int) {
  // Rows scroll by changing what the screen shows, never by moving the viewport.
  QTableView::scrollContentsBy(dx, 0);
}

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
  bar->setRange(0, screen_->maxTop());
  bar->setPageStep(screen_->capacity());
  bar->setSingleStep(1);
  bar->setValue(screen_->top());
  verticalHeader()->setOffset(0);
}
