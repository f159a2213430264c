/*
 * Shows a drive's folder tree in a QStandardItemModel whose items carry their full path and a
 * filled flag, and reads each folder's subfolders from disk only when it is first opened. An
 * unread folder that has subfolders gets one empty placeholder child so it can be expanded; fill
 * swaps that placeholder for the real rows. settingCurrent_ silences reports while the code itself
 * moves the current item, and pressing_ and changedByPress_ keep one mouse choice from being
 * reported twice.
 */
#include "fileimport/FolderTree.h"

#include "core/CaseFold.h"
#include "core/FileUtility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <algorithm>
#include <utility>

namespace {

// The item's full path on disk, read back by path() and by every folderChosen report.
constexpr int kPathRole = Qt::UserRole + 1;
// True once fill has put the real subfolders in place of the placeholder.
constexpr int kFilledRole = Qt::UserRole + 2;

QStringList subfolders(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
  names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith('.'); }),
              names.end());
  // Case-blind order first; names equal in that order, such as "abc" and "ABC", fall back to a
  // plain comparison so the order stays fixed.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = casefold::compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

QStandardItem* folderItem(const QString& text, const QString& path) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setData(path, kPathRole);
  item->setData(false, kFilledRole);
  // A folder that holds folders can be opened before they are read.
  if (!subfolders(path).isEmpty()) item->appendRow(new QStandardItem);
  return item;
}

}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new QStandardItemModel(this)) {
  setModel(model_);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { fill(model_->itemFromIndex(i)); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    if (settingCurrent_ || !now.isValid()) return;
    // A current change made by a mouse press is marked so that the clicked signal from the same
    // press adds no second report.
    changedByPress_ = pressing_;
    emit folderChosen(now.data(kPathRole).toString());
  });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    // std::exchange clears the mark on each click; a click on the already current folder changes
    // nothing current, so it is reported here and lists it again.
    if (!std::exchange(changedByPress_, false) && i.isValid()) emit folderChosen(i.data(kPathRole).toString());
  });

}

bool FolderTree::setRoot(const QString& root) {
  const QFileInfo info(root);
  if (root.isEmpty() || !info.isDir() || !info.isReadable()) return false;
  // Clearing the model can move the current item, which must not count as a choice.
  settingCurrent_ = true;
  model_->clear();
  root_ = root;
  QStandardItem* top = folderItem(root, root);
  model_->appendRow(top);
  fill(top);
  expand(top->index());
  settingCurrent_ = false;
  return true;
}

void FolderTree::fill(QStandardItem* item) {
  // The filled flag means a folder is read from disk once, however often it is expanded.
  if (!item || item->data(kFilledRole).toBool()) return;
  item->setData(true, kFilledRole);
  // Drops the placeholder row before the real subfolders go in.
  item->removeRows(0, item->rowCount());
  const QString path = item->data(kPathRole).toString();
  for (const QString& name : subfolders(path)) item->appendRow(folderItem(name, fileutil::join(path, name)));
}

QString FolderTree::path() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.data(kPathRole).toString() : QString();
}

QStandardItem* FolderTree::itemFor(const QString& folder, bool open) {
  if (model_->rowCount() == 0 || !fileutil::isWithin(QDir::cleanPath(root_), QDir::cleanPath(folder))) return nullptr;
  QStandardItem* at = model_->item(0);
  // With root "/media/x" and folder "/media/x/a/b", rest is "/a/b", so the walk goes to child "a",
  // then "b".
  const QString rest = QDir::cleanPath(folder).mid(QDir::cleanPath(root_).size());
  for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    fill(at);
    if (open) expand(at->index());
    QStandardItem* next = nullptr;
    for (int r = 0; r < at->rowCount() && !next; ++r)
      if (at->child(r)->text() == name) next = at->child(r);
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

bool FolderTree::showFolder(const QString& folder) {
  QStandardItem* item = itemFor(folder, true);
  if (!item) return false;
  settingCurrent_ = true;
  setCurrentIndex(item->index());
  scrollTo(item->index());
  settingCurrent_ = false;
  return true;
}

void FolderTree::mousePressEvent(QMouseEvent* e) {
  // A fresh press starts unmarked, so a mark left from an earlier press cannot swallow this click.
  changedByPress_ = false;
  pressing_ = true;
  QTreeView::mousePressEvent(e);
  pressing_ = false;
}

void FolderTree::keyPressEvent(QKeyEvent* e) {
  // Return reports the current folder even though it did not change.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit folderChosen(path());
    return;
  }
  QTreeView::keyPressEvent(e);
}
