/*
 * Case-blind completion for the performer name combos. NameList holds the names, a hash from each
 * exact name to its row, and a case-folded copy of the names made at the first search. NameCombo
 * is an editable combo with no completer that never inserts what is typed. Each user edit that is
 * not a deletion is completed once the line edit has handled the key: the text becomes the first
 * name starting with it, and the untyped rest is selected. setNames and showValue set showing_, so
 * the text they set never raises typed.
 */
#include "reflists/NameCombo.h"

#include "core/CaseFold.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTableView>

namespace {

// The performer names under the one header of the drop-down list.
class HeadedNames : public QTableView {
 public:
  // Whole rows are selected, without row numbers or grid lines, each row the font's height plus 4
  // pixels.
  explicit HeadedNames(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  }
};

}  // namespace

// insert replaces an existing key, so a name listed twice maps to its last row.
NameList::NameList(const QStringList& names, const QString& header, QObject* parent)
    : QStringListModel(names, parent), header_(header) {
  places_.reserve(names.size());
  for (int i = 0; i < names.size(); ++i) places_.insert(names[i], i);
}

int NameList::firstStartingWith(const QString& text) const {
  if (text.isEmpty()) return -1;
  // Built at the first non-empty search from the list as it stands then, and reused for every
  // later search.
  if (folded_.isEmpty()) {
    const QStringList names = stringList();
    folded_.reserve(names.size());
    for (const QString& n : names) folded_ << casefold::fold(n);
  }
  const QString key = casefold::fold(text);
  // A linear scan in list order, so the first listed match wins, not the alphabetically first one.
  for (int i = 0; i < folded_.size(); ++i)
    if (folded_[i].startsWith(key)) return i;
  return -1;
}

QVariant NameList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0) return header_;
  return QStringListModel::headerData(section, orientation, role);
}

NameCombo::NameCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  setCompleter(nullptr);  // the completion is this combo's own, case-blind
  // editTextChanged also fires for text set by code; showing_ keeps that from reaching typed.
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!showing_) emit typed(text);
  });
  // Deleting keys and an emptied box complete nothing, so the user can remove the selected rest.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (deleting_ || text.isEmpty()) return;
    // Once the text part has finished with the key.
    QMetaObject::invokeMethod(
        this, [this, text] { if (lineEdit()->text() == text) complete(text); }, Qt::QueuedConnection);
  });
}

void NameCombo::complete(const QString& text) {
  const int found = names_ ? names_->firstStartingWith(text) : -1;
  if (found < 0) return;
  const QString name = names_->index(found).data().toString();
  // Example: typed "ab" and listed "ABBA" give the text "ABBA" and setSelection(4, -2), which
  // selects "BA" backwards and leaves the cursor at 2. The length is clamped so the selection
  // never starts past the name's end.
  const int typedLength = static_cast<int>(qMin(text.size(), name.size()));
  lineEdit()->setText(name);  // the name as it is listed
  lineEdit()->setSelection(static_cast<int>(name.size()), typedLength - static_cast<int>(name.size()));
}

void NameCombo::keyPressEvent(QKeyEvent* event) {
  // textEdited fires during the base handling, so deleting_ is true exactly while it can be read.
  deleting_ = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  QComboBox::keyPressEvent(event);
  deleting_ = false;
}

void NameCombo::setNames(NameList* names) {
  showing_ = true;
  names_ = names;
  setModel(names);
  // A new headed view each call; its single header shows NameList's header text.
  setView(new HeadedNames(this));
  // Setting the model may select its first row, so the index and the edit text are cleared after
  // it.
  setCurrentIndex(-1);
  clearEditText();
  showing_ = false;
}

void NameCombo::showValue(const QVariant& value) {
  showing_ = true;
  const QString text = value.isNull() ? QString() : value.toString();
  // The lookup is exact and case-sensitive; a value that is not listed keeps index -1 and is shown
  // as plain edit text.
  const int place = names_ ? names_->places().value(text, -1) : -1;
  setCurrentIndex(place);
  if (place < 0) setEditText(text);
  lineEdit()->setCursorPosition(0);
  showing_ = false;
}
