/*
 * A two-column, single-selection, read-only list of compilation tracks. It accepts a drag only
 * when the predicate set through setAcceptedSource approves the drag's source, and it reports each
 * accepted drop through dropped. rebuild replaces all of its rows from a list of names.
 */
#include "reports/TrackDropList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>

TrackDropList::TrackDropList(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Track"), QStringLiteral("File Name - ID Tag")});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list never starts a drag of its own; whether a drag may land depends only on accepts.
  setDragEnabled(false);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  header()->setStretchLastSection(true);
}

void TrackDropList::rebuild(const QStringList& names) {
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(names.size());
  // Row i shows i + 1: the names {"a","b"} give the rows "1 a" and "2 b".
  for (int i = 0; i < names.size(); ++i) items << new QTreeWidgetItem({QString::number(i + 1), names[i]});
  addTopLevelItems(items);
}

int TrackDropList::selectedRow() const {
  const QList<QTreeWidgetItem*> s = selectedItems();
  // With single selection, the first selected item is the only one.
  return s.isEmpty() ? -1 : indexOfTopLevelItem(s.first());
}

void TrackDropList::selectRow(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  // A row out of range gives no item and changes nothing.
  if (!item) return;
  setCurrentItem(item);
  item->setSelected(true);
  scrollToItem(item);
}

void TrackDropList::dragEnterEvent(QDragEnterEvent* e) {
  if (accepts(e->source()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TrackDropList::dragMoveEvent(QDragMoveEvent* e) {
  if (accepts(e->source()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TrackDropList::dropEvent(QDropEvent* e) {
  QObject* source = e->source();
  // The source is checked again at the drop itself. A null source, such as a drag from another
  // program, or a missing predicate, makes accepts false.
  if (!accepts(source)) return e->ignore();
  e->acceptProposedAction();
  emit dropped(source);
}
