/*
 * Fills a combo box from its loader only when needed: showPopup and selectId read the items,
 * restoring the text or id held before, while setText never reads them.
 */
#include "editor/LookupCombo.h"

#include <QLineEdit>
#include <QSignalBlocker>

LookupCombo::LookupCombo(bool editable, QWidget* parent) : QComboBox(parent) {
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
  if (editable) setCompleter(nullptr);
}

void LookupCombo::ensureLoaded() {
  if (loaded_ || !loader_) return;
  const QString text = currentText();
  const QVariant id = currentData();
  const int index = currentIndex();
  {
    // With signals blocked, clearing and refilling report no change; the kept text or id is
    // restored afterwards.
    const QSignalBlocker block(this);
    clear();
    for (const Item& item : loader_()) addItem(item.first, item.second);
    loaded_ = true;
    if (isEditable()) {
      setCurrentIndex(-1);
      setEditText(text);
    } else {
      setCurrentIndex(index < 0 ? -1 : findData(id));
    }
  }
}

void LookupCombo::setText(const QString& text) {
  if (isEditable()) {
    setCurrentIndex(-1);
    setEditText(text);
  } else {
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly));
  }
}

bool LookupCombo::selectId(const QVariant& id) {
  ensureLoaded();
  int i = findData(id);
  // A loaded list that lacks the id is read once more; a second miss selects nothing.
  if (i < 0 && loaded_) {
    requery();  // added elsewhere since the list was read
    ensureLoaded();
    i = findData(id);
  }
  setCurrentIndex(i);
  return i >= 0;
}

void LookupCombo::showPopup() {
  ensureLoaded();
  QComboBox::showPopup();
}
