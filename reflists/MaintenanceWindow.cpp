#include "reflists/MaintenanceWindow.h"

#include "data/Databases.h"
#include "widgets/ErrorReport.h"
#include "widgets/Icons.h"
#include "widgets/Messages.h"
#include "widgets/NumberKeyFilter.h"
#include "core/Settings.h"
#include "reflists/DataControl.h"
#include "reflists/WindowParts.h"
#include "widgets/EditorAccess.h"
#include "widgets/NavigationBar.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The fade time: a whole 32-bit number, or nothing. The box takes digits
// only as they are typed; pasted text is checked here, before it is written.
QVariant wholeNumber(const QVariant& typed, const QString& label) {
  const QString text = typed.toString().trimmed();
  if (text.isEmpty()) return {};
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  bool ok = false;
  const qlonglong n = digits.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
  if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
    throw InputError(QStringLiteral("%1 moet een geheel getal zijn, niet \"%2\".").arg(label, typed.toString()));
  return static_cast<qint32>(n);
}

}  // namespace

MaintenanceWindow::MaintenanceWindow(const reflists::RefList& list, QWidget* parent)
    : QWidget(parent, list.topLevel ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint
                                    : Qt::Widget),
      list_(list) {
  setObjectName(list.window);
  setWindowTitle(list.caption);
  const Database reference = dbfiles::open(settings().databaseFolder, schema::DbFile::Reference);
  data_ = new DataControl(reference, Query{list.table(), {}, {}, list.order}, this);
  data_->setObjectName(list.dataControl);
  data_->setRequired(list.nameColumn(), list.noName);
  for (const reflists::BoundBox& b : list.boxes) {
    if (!b.wholeNumber) continue;
    const QString label = b.label;
    data_->setConversion(b.column, [label](const QVariant& typed) { return wholeNumber(typed, label); });
  }
  buildLayout();
  connect(data_, &DataControl::changed, this, &MaintenanceWindow::showRow);
  data_->first();
  setAdding(false);
}

void MaintenanceWindow::buildLayout() {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 6);
  const QVector<reflists::ToolButton> tools = {
      {list_.tips[0], QStyle::SP_FileIcon, icons::newEntry()},
      {list_.tips[1], QStyle::SP_TrashIcon, icons::deleteEntry()},
      {list_.tips[2], QStyle::SP_FileDialogContentsView},
      {reflists::kCloseTip, QStyle::SP_DialogCloseButton},
      {list_.saveTip, QStyle::SP_DialogSaveButton}};
  QToolBar* bar = reflists::buildToolbar(this, list_.toolbar, tools, buttons_);
  for (int i = 0; i < buttons_.size(); ++i)
    connect(buttons_[i], &QAction::triggered, this, [this, i] { guarded([this, i] { buttonClick(i + 1); }); });
  v->addWidget(bar);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(10, 8, 10, 4);
  int row = 0;
  for (const reflists::BoundBox& b : list_.boxes) {
    auto* label = new QLabel(b.label, this);
    auto* box = new QLineEdit(this);
    box->setObjectName(b.box);
    box->setMinimumWidth(b.wholeNumber ? 100 : 260);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1, 1, b.unit.isEmpty() ? 2 : 1);
    if (!b.unit.isEmpty()) grid->addWidget(new QLabel(b.unit, this), row, 2);
    if (b.wholeNumber) NumberKeyFilter::install(box, numeralChars());
    box->installEventFilter(this);
    const QString column = b.column;
    connect(box, &QLineEdit::textEdited, this, [this, column](const QString& text) { data_->edit(column, text); });
    boxes_ << box;
    ++row;
  }
  grid->setColumnStretch(1, 1);
  v->addLayout(grid);

  nav_ = new NavigationBar(QString(), this);
  nav_->setObjectName(QStringLiteral("SSDBData1"));
  reflists::walkWith(nav_, data_, list_.duplicate);
  auto* navRow = new QHBoxLayout;
  navRow->setContentsMargins(10, 0, 10, 0);
  navRow->addWidget(nav_);
  v->addLayout(navRow);
}

QAction* MaintenanceWindow::button(int index) const {
  return index >= 1 && index <= buttons_.size() ? buttons_[index - 1] : nullptr;
}

bool MaintenanceWindow::isAdding() const { return buttons_[4]->isVisible(); }

void MaintenanceWindow::buttonClick(int index) {
  switch (index) {
    case 1: nieuw(); break;
    case 2: wis(); break;
    case 3: showFind(); break;
    case 4: close(); break;
    case 5: bewaar(); break;
    default: break;
  }
}

void MaintenanceWindow::showRow() {
  // Programmatic texts raise no edit: only what the user types is a change.
  for (int i = 0; i < boxes_.size(); ++i) {
    const QVariant v = data_->value(list_.boxes[i].column);
    boxes_[i]->setText(v.isNull() ? QString() : v.toString());
    if (holdsUntypedDefault(i))
      boxes_[i]->selectAll();
    else
      boxes_[i]->setCursorPosition(0);
    boxes_[i]->setReadOnly(!data_->hasRow());
  }
}

// A new entry's box shows the table's default (the fade time's 0) until the
// user types: what is typed then is the whole value, never digits put before
// or after the default.
bool MaintenanceWindow::holdsUntypedDefault(int box) const {
  return data_->isAdding() && !data_->isEdited(list_.boxes[box].column) && !boxes_[box]->text().isEmpty();
}

bool MaintenanceWindow::eventFilter(QObject* watched, QEvent* event) {
  // However the box is entered (Tab, a click, the focus put there), its
  // default is selected, so the first key typed replaces it. A click places
  // the cursor when it is pressed: the selection follows its release.
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusIn || type == QEvent::MouseButtonRelease) {
    const int i = static_cast<int>(boxes_.indexOf(qobject_cast<QLineEdit*>(watched)));
    if (i >= 0 && holdsUntypedDefault(i)) boxes_[i]->selectAll();
  }
  return QWidget::eventFilter(watched, event);
}

void MaintenanceWindow::setAdding(bool adding) {
  buttons_[4]->setVisible(adding);
  for (int i = 0; i < 4; ++i) buttons_[i]->setEnabled(!adding);
}

bool MaintenanceWindow::step(const std::function<void()>& move) { return reflists::runStep(move, list_.duplicate); }

void MaintenanceWindow::upperCaseName() {
  for (int i = 0; i < boxes_.size(); ++i) {
    if (list_.boxes[i].column.compare(list_.nameColumn(), Qt::CaseInsensitive) != 0) continue;
    const QString up = boxes_[i]->text().toUpper();
    if (up == boxes_[i]->text()) continue;
    boxes_[i]->setText(up);
    data_->edit(list_.boxes[i].column, up);
  }
}

void MaintenanceWindow::nieuw() {
  if (!step([this] { data_->addNew(); })) return;
  const bool onToolbar = buttons_[0]->associatedObjects().contains(QApplication::focusWidget());
  setAdding(true);
  if (onToolbar) boxes_.first()->setFocus();  // the pressed button is disabled now: on to the new name
}

void MaintenanceWindow::bewaar() {
  setAdding(false);
  if (list_.upperCase) upperCaseName();
  try {
    // Nothing pending (written when the cursor moved): the toolbar is all there is to restore.
    data_->update();
  } catch (const DbError& e) {
    // A refused entry stays pending, shown as typed, so it never looks stored.
    if (e.kind() == DbErrorKind::Duplicate)
      msg::box(list_.duplicate, msg::Icon::None, msg::Buttons::Ok, reflists::kRefusedTitle);
    else
      msg::box(reflists::refusalText(e, list_.duplicate), msg::Icon::None, msg::Buttons::Ok, reflists::kRefusedTitle);
  } catch (const InputError& e) {
    msg::box(e.message(), msg::Icon::None, msg::Buttons::Ok, reflists::kRefusedTitle);
  }
}

void MaintenanceWindow::wis() {
  if (msg::box(reflists::kDeleteQuestion, msg::Icon::Question, msg::Buttons::YesNo, list_.deleteTitle) !=
      msg::Answer::Yes)
    return;
  data_->remove();
  // The list read again from its first entry, then one on: the second entry,
  // or none at all when one entry is left.
  data_->refresh();
  if (data_->hasRow()) data_->nextOrPastEnd();
}

void MaintenanceWindow::showFind() {
  auto& reg = WindowRegistry::instance();
  // Over a modal window only a modal one can be used.
  if (window()->isModal())
    reg.showModal(list_.findWindow);
  else
    reg.show(list_.findWindow);
}

void MaintenanceWindow::positionOn(qint64 id) {
  step([this, id] { data_->find(id); });
}

void MaintenanceWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  closed_ = true;
  if (list_.upperCase) upperCaseName();
  // What was changed is stored before the editor reads the list again; a
  // refused change is told, and the window closes without it.
  if (!step([this] { data_->writeBack(); })) data_->discard();
  WindowRegistry::instance().close(list_.findWindow);
  guarded([this] { requeryEditorList(list_.table()); });
}

void MaintenanceWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (framed_) return;
  framed_ = true;
  reflists::fixFrame(this);
  boxes_.first()->setFocus();  // the name, ready to be typed over
}
