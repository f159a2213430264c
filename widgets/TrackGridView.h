#pragma once
// dbgLijst: the track list's grid. It shows only the rows on screen (through
// ScreenRows) and keeps the scroll position and the current row as row
// numbers of the whole list, so that a list of any length costs the same.
#include <QTableView>

class ScreenRows;

class TrackGridView : public QTableView {
  Q_OBJECT
 public:
  // rows: the whole list, one row per track.
  explicit TrackGridView(QAbstractItemModel* rows, QWidget* parent = nullptr);

  QAbstractItemModel* rows() const;
  ScreenRows* screen() const { return screen_; }

  int topRow() const;
  void setTopRow(int row);
  // The rows shown now: topRow() .. topRow() + rowsOnScreen() - 1.
  int rowsOnScreen() const;
  // The current row of the whole list; -1 when there is none.
  int currentRow() const { return current_; }
  // Makes a row current and the only selected one, scrolling it on screen
  // unless told to leave the rows on screen as they are.
  void setCurrentRow(int row, bool scroll = true);
  // Makes a row on screen current without scrolling; false when it is not on screen.
  bool setCurrentRowOnScreen(int row);

 signals:
  void currentRowChanged(int row);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;

 public:
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  void paintGridLines(const QRegion& region);
  void updateCapacity();
  void showCurrent();
  void setCurrent(int row);
  void barMoved(int value);

  ScreenRows* screen_;
  int current_ = -1;
  int column_ = 2;
  bool syncing_ = false;
};
