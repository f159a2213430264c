#include "widgets/LookupCombo.h"

#include "core/CaseFold.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>

LookupCombo::LookupCombo(bool editable, QWidget* parent) : QComboBox(parent) {
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
  // The drop-down's own handling is in place before this list's filter, so
  // that this one sees the keys first.
  view()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, [this](int i) { choose(i); });
  if (editable) {
    setCompleter(nullptr);  // the completion is this list's own, case-blind
    // Leaving the text part is this list's to judge: only a typed entry counts as a choice.
    disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LookupCombo::onEdited);
  }
}

void LookupCombo::setLoader(Loader loader) {
  loader_ = [loader = std::move(loader)] {
    QVector<Entry> entries;
    for (Item& item : loader()) entries.append({std::move(item.first), std::move(item.second), {}});
    return entries;
  };
}

void LookupCombo::setTableLoader(const QStringList& headings, TableLoader loader) {
  loader_ = std::move(loader);
  headings_ = headings;
  useTable();
}

// A tree without branches as the drop-down, so that its columns carry headings.
void LookupCombo::useTable() {
  if (qobject_cast<QTreeView*>(view())) return;
  auto* tree = new QTreeView;
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setUniformRowHeights(true);
  tree->setAllColumnsShowFocus(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->header()->setStretchLastSection(true);
  tree->header()->setSectionsMovable(false);
  setView(tree);
  tree->installEventFilter(this);
}

void LookupCombo::ensureLoaded() {
  if (loaded_ || !loader_) return;
  const QString text = currentText();
  const QVariant id = currentData();
  const int index = currentIndex();
  const QSignalBlocker block(this);
  clear();
  const QVector<Entry> entries = loader_();
  auto* table = headings_.isEmpty() ? nullptr : qobject_cast<QStandardItemModel*>(model());
  if (table) {
    table->setColumnCount(static_cast<int>(headings_.size()));
    table->setHorizontalHeaderLabels(headings_);
  }
  for (const Entry& e : entries) {
    addItem(e.text, e.id);
    if (!table) continue;
    const int row = count() - 1;
    for (int c = 1; c < headings_.size() && c - 1 < e.more.size(); ++c)
      table->setItem(row, c, new QStandardItem(e.more[c - 1]));
  }
  loaded_ = true;
  if (isEditable()) {
    const int i = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(text.isEmpty() ? -1 : i);
    if (i < 0) setEditText(text);
  } else {
    setCurrentIndex(index < 0 ? -1 : findData(id));
  }
}

bool LookupCombo::isDroppedDown() const { return view()->isVisible(); }

void LookupCombo::setText(const QString& text) {
  const int i = text.isEmpty() ? -1 : findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (isEditable()) {
    setCurrentIndex(i);
    if (i < 0) setEditText(text);
  } else {
    setCurrentIndex(i);
  }
  typedSince_ = false;
}

bool LookupCombo::selectId(const QVariant& id) {
  ensureLoaded();
  int i = findData(id);
  if (i < 0 && loaded_) {
    requery();  // added elsewhere since the list was read
    ensureLoaded();
    i = findData(id);
  }
  setCurrentIndex(i);
  typedSince_ = false;
  return i >= 0;
}

void LookupCombo::showPopup() {
  ensureLoaded();
  if (isDroppedDown()) return;
  if (auto* tree = qobject_cast<QTreeView*>(view())) {
    // Wide enough for every column's widest text.
    int width = 0;
    for (int c = 0; c < tree->header()->count(); ++c) {
      const int w = qMax(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c), tree->header()->sectionSizeHint(c));
      if (c + 1 < tree->header()->count()) tree->setColumnWidth(c, w);
      width += w;
    }
    tree->setMinimumWidth(width + tree->frameWidth() * 2 + 24);
  }
  QComboBox::showPopup();
  // The drop-down opens on the entry the text names.
  const int i = entryMatching(currentText());
  if (i >= 0) view()->setCurrentIndex(model()->index(i, modelColumn()));
}

int LookupCombo::entryMatching(const QString& text) const {
  if (text.isEmpty()) return -1;
  const QString key = casefold::fold(text);
  for (int i = 0; i < count(); ++i)
    if (casefold::fold(itemText(i)) == key) return i;
  return -1;
}

void LookupCombo::choose(int index) {
  if (index < 0 || index >= count()) return;
  if (currentIndex() != index || (isEditable() && currentText() != itemText(index))) {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  if (isEditable()) setEditText(itemText(index));
  typedSince_ = false;
  emit chosen(index);
  emit committed();
}

void LookupCombo::acceptTyped() {
  if (!isEditable() || !typedSince_) return;
  typedSince_ = false;
  ensureLoaded();
  const int i = entryMatching(currentText());
  if (i >= 0) choose(i);
}

void LookupCombo::onEdited(const QString& text) {
  typedSince_ = true;
  emit typed();
  if (deleting_ || text.isEmpty()) {
    if (isDroppedDown()) view()->setCurrentIndex(QModelIndex());
    return;
  }
  // After the text part has finished its own handling of the key (a key sent
  // to it while the drop-down holds the focus ends with a step of its own).
  QMetaObject::invokeMethod(this, [this, text] {
    if (lineEdit()->text() == text) complete(text);
  }, Qt::QueuedConnection);
}

void LookupCombo::complete(const QString& text) {
  ensureLoaded();
  // The first entry that starts with the typed text, in the list's order; the
  // rest of it is put after the cursor, selected, so typing on replaces it.
  const QString key = casefold::fold(text);
  int found = -1;
  for (int i = 0; i < count() && found < 0; ++i)
    if (casefold::fold(itemText(i)).startsWith(key)) found = i;
  if (found < 0) {
    if (isDroppedDown()) view()->setCurrentIndex(QModelIndex());
    return;
  }
  const QString entry = itemText(found);
  const int typedLength = static_cast<int>(qMin(text.size(), entry.size()));
  lineEdit()->setText(entry);
  lineEdit()->setSelection(static_cast<int>(entry.size()), typedLength - static_cast<int>(entry.size()));
  if (isDroppedDown()) {
    const QModelIndex at = model()->index(found, modelColumn());
    view()->setCurrentIndex(at);
    view()->scrollTo(at);
  }
}

void LookupCombo::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  ensureLoaded();
  // Coming back from the drop-down or from another window is not entering the list.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  typedSince_ = false;
  emit entered();
}

void LookupCombo::focusOutEvent(QFocusEvent* event) {
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) acceptTyped();
  QComboBox::focusOutEvent(event);
}

void LookupCombo::keyPressEvent(QKeyEvent* event) {
  ensureLoaded();
  switch (event->key()) {
    case Qt::Key_F2:
      event->accept();
      emit maintainRequested();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      if (isEditable() && entryMatching(currentText()) >= 0) {
        typedSince_ = true;
        acceptTyped();
      } else {
        typedSince_ = false;
        emit committed();
      }
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (isEditable()) {
        // The arrows move on from the entry the text names, not from an older choice.
        const int i = entryMatching(currentText());
        if (i >= 0 && i != currentIndex()) {
          const QSignalBlocker block(this);
          setCurrentIndex(i);
        }
      }
      break;
    default: break;
  }
  if (isEditable() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    deleting_ = true;
    QComboBox::keyPressEvent(event);
    deleting_ = false;
    return;
  }
  QComboBox::keyPressEvent(event);
}

// Keys while the drop-down is open: typing goes on in the text part, F2 asks
// for maintenance, Return on a text that no entry holds commits it, Tab leaves.
bool LookupCombo::popupKey(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_F2) {
    hidePopup();
    emit maintainRequested();
    return true;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    hidePopup();
    acceptTyped();
    focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    return true;
  }
  if (!isEditable()) return false;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->currentIndex().isValid()) {
    hidePopup();
    typedSince_ = false;
    emit committed();
    return true;
  }
  const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left ||
                       key == Qt::Key_Right ||
                       (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
  if (!editing) return false;
  deleting_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
  QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
  QCoreApplication::sendEvent(lineEdit(), &copy);
  deleting_ = false;
  return true;
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && isDroppedDown()) {
    if (event->type() == QEvent::KeyPress && popupKey(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::ShortcutOverride) {
      // Return on a typed text that no entry holds is this list's, not the drop-down's.
      auto* k = static_cast<QKeyEvent*>(event);
      if (isEditable() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
          !view()->currentIndex().isValid()) {
        popupKey(k);
        return true;
      }
    }
  }
  if (isEditable() && watched == lineEdit() && event->type() == QEvent::MouseButtonPress) emit pressed();
  return QComboBox::eventFilter(watched, event);
}
