/*
 * A finder for one reference list, shaped by the RefList it is given: window flags, captions,
 * object names, grid columns and order all come from it. The grid shows id and the list's find
 * columns from the reference database; an optional search line narrows it by the list's name
 * column. Activating a row puts the list's maintenance window, looked up in the registry, on that
 * id and closes the finder; a close without a pick leaves that window as it is.
 */
#include "reflists/FindWindow.h"

#include "data/Databases.h"
#include "widgets/ErrorReport.h"
#include "core/RowTableModel.h"
#include "core/Settings.h"
#include "reflists/MaintenanceWindow.h"
#include "reflists/NameFilter.h"
#include "reflists/WindowParts.h"
#include "widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

Qt::WindowFlags flagsOf(const reflists::RefList& list) {
  // A list that is not top-level gets a plain embedded widget; a top-level one gets a dialog,
  // fixed in size unless findSizable is set.
  if (!list.topLevel) return Qt::Widget;
  Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (!list.findSizable) f |= Qt::MSWindowsFixedSizeDialogHint;
  return f;
}

}  // namespace

FindWindow::FindWindow(const reflists::RefList& list, QWidget* parent)
    : QWidget(parent, flagsOf(list)), list_(list) {
  setObjectName(list.findWindow);
  setWindowTitle(list.findCaption);
  reference_ = dbfiles::open(settings().databaseFolder, schema::DbFile::Reference);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  // Without findFilter there is no search line and txtZoek_ stays null, which the later steps
  // check.
  if (list.findFilter) {
    auto* frame = new QGroupBox(this);
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(6, 6, 6, 6);
    txtZoek_ = new QLineEdit(frame);
    txtZoek_->setObjectName(QStringLiteral("txtZoek"));
    h->addWidget(txtZoek_);
    v->addWidget(frame);
    connect(txtZoek_, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([this, t] { filter(t); }); });
  }

  model_ = new RowTableModel(this);
  model_->setReadFailed([this](const QString& reason) { reportErrorLater(this, reason); });
  model_->setObjectName(list.findDataControl);
  // id always comes first so pick can read it; a list with two find columns gives a model of
  // three.
  QVector<RowTableModel::Column> columns{{QStringLiteral("id"), QStringLiteral("id")}};
  for (const reflists::FindColumn& c : list.findColumns) columns.append({c.column, c.caption});
  model_->setColumns(columns);
  model_->setQuery(reference_, Query{list.table(), {}, {}, list.findOrder});
  model_->load();

  grid_ = reflists::findGrid(this, list.findGrid, model_);
  // Example: two or more find columns ask at least 380 pixels of width, a single column 280.
  grid_->setMinimumSize(list.findColumns.size() > 1 ? 380 : 280, 320);
  v->addWidget(grid_, 1);
  if (txtZoek_) reflists::leadIntoGrid(txtZoek_, grid_);
  connect(grid_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { guarded([this, index] { pick(index.row()); }); });

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
}

void FindWindow::filter(const QString& typed) {
  model_->setQuery(reference_, namefilter::startsWith(list_.table(), list_.nameColumn(), typed));
  model_->load();
}

void FindWindow::pick(int row) {
  const QVariant id = model_->value(row, QStringLiteral("id"));
  if (!id.isValid()) return;
  // When the owner is not registered or is not a MaintenanceWindow, the pick only closes the
  // finder.
  if (auto* owner = qobject_cast<MaintenanceWindow*>(WindowRegistry::instance().window(list_.window)))
    owner->positionOn(id.toLongLong());
  close();
}

void FindWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  reflists::bringForwardAfterClose(list_.window);
}

void FindWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (framed_) return;
  framed_ = true;
  reflists::fixFrame(this, list_.findSizable);
  // The first show puts the focus in the search line, or in the grid when there is none.
  if (txtZoek_) txtZoek_->setFocus(); else grid_->setFocus();
}
