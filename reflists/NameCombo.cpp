#include "reflists/NameCombo.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringListModel>
#include <QTableView>

namespace {

// The performer names under the one header of the drop-down list.
class HeadedNames : public QTableView {
 public:
  explicit HeadedNames(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  }
};

}  // namespace

NameList::NameList(const QStringList& names, const QString& header, QObject* parent)
    : QStringListModel(names, parent), header_(header) {
  places_.reserve(names.size());
  for (int i = 0; i < names.size(); ++i) places_.insert(names[i], i);
}

QVariant NameList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0) return header_;
  return QStringListModel::headerData(section, orientation, role);
}

NameCombo::NameCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!showing_) emit typed(text);
  });
}

void NameCombo::setNames(NameList* names) {
  showing_ = true;
  names_ = names;
  setModel(names);
  setView(new HeadedNames(this));
  auto* completer = new QCompleter(names, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);  // a pick gives the name as it is listed
  setCompleter(completer);
  setCurrentIndex(-1);
  clearEditText();
  showing_ = false;
}

void NameCombo::showValue(const QVariant& value) {
  showing_ = true;
  const QString text = value.isNull() ? QString() : value.toString();
  const int place = names_ ? names_->places().value(text, -1) : -1;
  setCurrentIndex(place);
  if (place < 0) setEditText(text);
  lineEdit()->setCursorPosition(0);
  showing_ = false;
}
