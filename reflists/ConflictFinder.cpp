/*
 * Shows every row of the Conflict table of the tracks database in a grid, in Naam1 order, and
 * narrows it as the user types. Each change of the search text rebuilds the model's query from the
 * table, the column chosen with the radio buttons and the text, then reloads. Activating a row
 * hands its id to the conflict window from the window registry and closes with picked_ set;
 * closeEvent reads picked_ to decide whether that window must read its pairs again. closed_ and
 * framed_ let the close work and the first-show work run once each.
 */
#include "reflists/ConflictFinder.h"

#include "data/Databases.h"
#include "widgets/ErrorReport.h"
#include "core/RowTableModel.h"
#include "core/Settings.h"
#include "reflists/ConflictNames.h"
#include "reflists/ConflictWindow.h"
#include "reflists/NameFilter.h"
#include "reflists/WindowParts.h"
#include "widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

ConflictWindow* conflictWindow() {
  // Null when the registry holds no such window or it is not a ConflictWindow; both callers check
  // for that.
  return qobject_cast<ConflictWindow*>(WindowRegistry::instance().window(wnd::kConflict));
}

}  // namespace

ConflictFinder::ConflictFinder(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(wnd::kConflictFinder);
  setWindowTitle(QStringLiteral("Conflictenlijst"));
  tracks_ = dbfiles::open(settings().databaseFolder, schema::DbFile::Tracks);
  // The holder's first hook lists the connections this window keeps, here tracks_ alone; the other
  // two hooks are left empty.
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(), ownconnections::Holder::Hooks{[this] { return QList<Database>{tracks_}; }, {}, {}});

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  auto* keys = new QGroupBox(QStringLiteral("Zoeksleutels"), this);
  auto* h = new QHBoxLayout(keys);
  txtZoek_ = new QLineEdit(keys);
  txtZoek_->setObjectName(QStringLiteral("txtZoek"));
  optNaam1_ = new QRadioButton(QStringLiteral("Naam 1"), keys);
  optNaam1_->setObjectName(QStringLiteral("optNaam1"));
  optNaam1_->setChecked(true);
  optNaam2_ = new QRadioButton(QStringLiteral("Naam 2"), keys);
  optNaam2_->setObjectName(QStringLiteral("optNaam2"));
  h->addWidget(txtZoek_, 1);
  h->addWidget(optNaam1_);
  h->addWidget(optNaam2_);
  v->addWidget(keys);
  connect(txtZoek_, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([this, t] { search(t); }); });

  model_ = new RowTableModel(this);
  model_->setObjectName(QStringLiteral("datConflict"));
  // A failed read of the model comes back through this callback and is reported later on this
  // window.
  model_->setReadFailed([this](const QString& reason) { reportErrorLater(this, reason); });
  model_->setColumns({{QStringLiteral("id"), QStringLiteral("id")},
                      {QStringLiteral("Naam1"), QStringLiteral("Naam 1")},
                      {QStringLiteral("Naam2"), QStringLiteral("Naam 2")}});
  model_->setQuery(tracks_, Query{QStringLiteral("Conflict"), {}, {}, QStringLiteral("[Naam1]")});
  model_->load();

  grid_ = reflists::findGrid(this, QStringLiteral("dbgConflict"), model_);
  grid_->setMinimumSize(480, 320);
  v->addWidget(grid_, 1);
  reflists::leadIntoGrid(txtZoek_, grid_);
  connect(grid_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { guarded([this, index] { pick(index.row()); }); });

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  // WidgetWithChildrenShortcut: Escape closes only while the focus is in this window or one of its
  // children.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
}

void ConflictFinder::search(const QString& typed) {
  // The column chosen now; changing the choice alone searches nothing.
  const QString column = optNaam1_->isChecked() ? QStringLiteral("Naam1") : QStringLiteral("Naam2");
  model_->setQuery(tracks_, namefilter::startsWith(QStringLiteral("Conflict"), column, typed));
  model_->load();
}

void ConflictFinder::pick(int row) {
  const QVariant id = model_->value(row, QStringLiteral("id"));
  // A row that yields no valid id leaves the finder open and the conflict window where it was.
  if (!id.isValid()) return;
  if (ConflictWindow* pairs = conflictWindow()) pairs->positionOn(id.toLongLong());
  // Set before close() so closeEvent skips the refresh, which would move the conflict window back
  // to its first pair.
  picked_ = true;
  close();
}

void ConflictFinder::closeEvent(QCloseEvent* event) {
  event->accept();
  // A second close event is still accepted but repeats none of the work.
  if (closed_) return;
  closed_ = true;
  reflists::bringForwardAfterClose(wnd::kConflict);
  if (picked_) return;
  // refreshPairs returns at once while the conflict window is closing, which is when that window
  // closes this finder itself.
  if (ConflictWindow* pairs = conflictWindow()) guarded([pairs] { pairs->refreshPairs(); });
}

void ConflictFinder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show fixes the frame and moves the focus to the search text.
  if (framed_) return;
  framed_ = true;
  reflists::fixFrame(this);
  txtZoek_->setFocus();
}
