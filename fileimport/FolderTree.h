#pragma once
// A folder list (dirWAV, dirMP3): the folders of one drive as a tree, the
// drive's root folder on top with its folders below it, each folder's own
// folders read when it is opened (hidden folders left out, names in the
// program's case-blind order). Choosing a folder is reported (folderChosen):
// a click (also on the current folder, which lists it again), moving to it
// with the keyboard, or Return on it; what the program does is never reported.
#include <QString>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

class FolderTree : public QTreeView {
  Q_OBJECT
 public:
  explicit FolderTree(QWidget* parent = nullptr);

  // Shows the folders of a drive; false (and the tree as it was) when the
  // root cannot be read.
  bool setRoot(const QString& root);
  QString root() const { return root_; }

  // The chosen folder (the current one); empty when none is chosen.
  QString path() const;
  // Opens the tree down to a folder of the drive and makes it current,
  // reporting nothing; false when it is not on the drive.
  bool showFolder(const QString& folder);

 signals:
  void folderChosen(const QString& path);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void fill(QStandardItem* item);
  QStandardItem* itemFor(const QString& folder, bool open);

  QStandardItemModel* model_;
  QString root_;
  bool settingCurrent_ = false;
  bool pressing_ = false;
  bool changedByPress_ = false;  // a mouse press made the folder current; its click is no second choice
};
