#pragma once
// ListView1: the tracks of the compilation, two columns ("Track" and "File
// Name - ID Tag"), rebuilt whole from the compilation. It takes a drop only
// when the drag comes from the one source the window names (the track list's
// grid); a drag from anywhere else, itself or another program included, is
// refused before it can land.
#include <QTreeWidget>
#include <functional>

class TrackDropList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TrackDropList(QWidget* parent = nullptr);

  // Which drag sources may drop here.
  void setAcceptedSource(std::function<bool(QObject*)> accepts) { accepts_ = std::move(accepts); }

  // Rows: "Track" = position from 1, the second column the shown name.
  void rebuild(const QStringList& names);
  // The selected row counted from 0; -1 when none is selected.
  int selectedRow() const;
  void selectRow(int row);

 signals:
  void dropped(QObject* source);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  bool accepts(QObject* source) const { return source && accepts_ && accepts_(source); }
  std::function<bool(QObject*)> accepts_;
};
