/*
 * Edits the Conflict table of the tracks database one pair at a time through a DataControl in
 * Naam1 order, both names picked in NameCombo boxes from the performers of the reference database.
 * The toolbar actions are numbered 1 to 6 in their order and routed through buttonClick. A combo's
 * typed text becomes an edit of Naam1 or Naam2 on the data control, and the control's changed
 * signal makes showRow fill both combos again. The adding state lives in the toolbar: Save
 * visible, the other five disabled. closing_ lets the close work run once and turns refreshPairs
 * into a no-op from then on.
 */
#include "reflists/ConflictWindow.h"

#include "data/Databases.h"
#include "data/ReferenceNames.h"
#include "widgets/ErrorReport.h"
#include "widgets/Icons.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "reflists/ConflictNames.h"
#include "reflists/ConflictPrint.h"
#include "reflists/DataControl.h"
#include "reflists/NameCombo.h"
#include "reflists/RefLists.h"
#include "reflists/WindowParts.h"
#include "widgets/NavigationBar.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kNaam1 = QStringLiteral("Naam1");
const QString kNaam2 = QStringLiteral("Naam2");

}  // namespace

ConflictWindow::ConflictWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kConflict);
  setWindowTitle(QStringLiteral("Conflict-database"));
  const Settings& s = settings();
  const Database tracks = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
  const Database reference = dbfiles::open(s.databaseFolder, schema::DbFile::Reference);
  // reference is only read here for the performer names; the data control keeps the tracks
  // connection, which the holder's hook returns.
  data_ = new DataControl(tracks, Query{QStringLiteral("Conflict"), {}, {}, QStringLiteral("[Naam1]")}, this);
  data_->setObjectName(QStringLiteral("datConflict"));
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(), ownconnections::Holder::Hooks{[this] { return QList<Database>{data_->database()}; }, {}, {}});

  // The performers as they stand now; one added later is offered at the next opening.
  QStringList names;
  // Entries whose name is null are left out; the rest keep the order refnames gives.
  for (const refnames::Entry& e : refnames::inNameOrder(reference, refnames::List::Performers))
    if (!e.nameIsNull) names << e.name;
  auto* performers = new NameList(names, QStringLiteral("Uitvoerder"), this);
  performers->setObjectName(QStringLiteral("datNamen"));

  buildLayout();
  combo1_->setNames(performers);
  combo2_->setNames(performers);
  // Connected before first() so that the first row's changed signal already fills the combos.
  connect(data_, &DataControl::changed, this, &ConflictWindow::showRow);
  data_->first();
  setAdding(false);
}

void ConflictWindow::buildLayout() {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 6);
  const QVector<reflists::ToolButton> tools = {
      {QStringLiteral("Artiestencombinatie toevoegen"), QStyle::SP_FileIcon, icons::newEntry()},
      {QStringLiteral("Artietstencombinatie verwijderen"), QStyle::SP_TrashIcon, icons::deleteEntry()},
      {QStringLiteral("Artiestencombinatie opzoeken"), QStyle::SP_FileDialogContentsView},
      {QStringLiteral("Lijst afdrukken"), QStyle::SP_FileDialogDetailedView},
      {reflists::kCloseTip, QStyle::SP_DialogCloseButton},
      {QStringLiteral("Bewaar de wijziging"), QStyle::SP_DialogSaveButton}};
  QToolBar* bar = reflists::buildToolbar(this, QStringLiteral("tlbConflict"), tools, buttons_);
  // buttonClick counts from 1: the action at i is button i + 1, so New is 1 and Save is 6.
  for (int i = 0; i < buttons_.size(); ++i)
    connect(buttons_[i], &QAction::triggered, this, [this, i] { guarded([this, i] { buttonClick(i + 1); }); });
  v->addWidget(bar);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 8, 10, 4);
  combo1_ = new NameCombo(this);
  combo1_->setObjectName(QStringLiteral("SSDBCombo1"));
  combo1_->setMinimumWidth(320);
  auto* label = new QLabel(QStringLiteral("veroorzaakt conlicten met"), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAlignment(Qt::AlignCenter);
  combo2_ = new NameCombo(this);
  combo2_->setObjectName(QStringLiteral("SSDBCombo2"));
  body->addWidget(combo1_);
  body->addWidget(label);
  body->addWidget(combo2_);
  // Typing a combo back to the stored name removes the edit, because DataControl::edit compares
  // with the stored value.
  connect(combo1_, &NameCombo::typed, this, [this](const QString& t) { data_->edit(kNaam1, t); });
  connect(combo2_, &NameCombo::typed, this, [this](const QString& t) { data_->edit(kNaam2, t); });

  nav_ = new NavigationBar(QString(), this);
  nav_->setObjectName(QStringLiteral("SSDBData1"));
  reflists::walkWith(nav_, data_, {});
  body->addWidget(nav_);
  v->addLayout(body);
}

QAction* ConflictWindow::button(int index) const {
  // Out of range gives nullptr: button(0) and button(7) are null, button(6) is buttons_[5], the
  // Save action.
  return index >= 1 && index <= buttons_.size() ? buttons_[index - 1] : nullptr;
}

bool ConflictWindow::isAdding() const { return buttons_[5]->isVisible(); }

void ConflictWindow::buttonClick(int index) {
  switch (index) {
    case 1: nieuwItem(); break;
    case 2: wisItem(); break;
    case 3: WindowRegistry::instance().show(wnd::kConflictFinder); break;
    case 4: afdrukken(); break;
    case 5: close(); break;
    case 6: bewaarItem(); break;
    default: break;
  }
}

void ConflictWindow::showRow() {
  combo1_->showValue(data_->value(kNaam1));
  combo2_->showValue(data_->value(kNaam2));
  // With no row (an empty list, or past the end after a delete) both combos are disabled.
  combo1_->setEnabled(data_->hasRow());
  combo2_->setEnabled(data_->hasRow());
}

void ConflictWindow::setAdding(bool adding) {
  buttons_[5]->setVisible(adding);
  // The first five actions are disabled while adding; Save, at index 5, is not touched here.
  for (int i = 0; i < 5; ++i) buttons_[i]->setEnabled(!adding);
}

void ConflictWindow::nieuwItem() {
  // When the step fails the window does not enter the adding state.
  if (!reflists::runStep([this] { data_->addNew(); }, {})) return;
  // Read before setAdding disables the New action, which may hold the focus when it was pressed
  // from the toolbar.
  const bool onToolbar = buttons_[0]->associatedObjects().contains(QApplication::focusWidget());
  setAdding(true);
  if (onToolbar) combo1_->setFocus();  // the pressed button is disabled now: on to the first name
}

void ConflictWindow::bewaarItem() {
  // A refusal ends here with its report: the pair stays pending, the window
  // in the adding state, so the user may change the names and save again.
  data_->update();
  setAdding(false);
}

void ConflictWindow::wisItem() {
  if (msg::box(reflists::kDeleteQuestion, msg::Icon::Question, msg::Buttons::YesNo, QStringLiteral("Item wissen")) !=
      msg::Answer::Yes)
    return;
  data_->remove();
  // remove leaves the control past the end; refresh puts it on the first remaining pair, or on
  // none when the list is now empty.
  data_->refresh();
}

void ConflictWindow::afdrukken() { conflictprint::print(this); }

void ConflictWindow::positionOn(qint64 id) {
  // When the id is not in the query, find leaves the window on the first pair; its result is not
  // used.
  reflists::runStep([this, id] { data_->find(id); }, {});
}

void ConflictWindow::refreshPairs() {
  if (closing_) return;
  reflists::runStep([this] { data_->refresh(); }, {});
}

void ConflictWindow::closeEvent(QCloseEvent* event) {
  // Accepted first: the close always goes ahead, even when writing the pending pair fails.
  event->accept();
  if (closing_) return;
  closing_ = true;
  // A pending pair with a name chosen is stored, an untouched one dropped.
  if (!reflists::runStep([this] { data_->writeBack(); }, {})) data_->discard();
  // The finder's own close then calls refreshPairs, which returns because closing_ is already set.
  WindowRegistry::instance().close(wnd::kConflictFinder);
}

void ConflictWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (framed_) return;
  framed_ = true;
  reflists::fixFrame(this);
  combo1_->setFocus();
}
