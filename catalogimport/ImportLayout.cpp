/*
 * Builds the catalogue import window's widget tree and hands back non-owning pointers to its
 * controls in an ImportControls value. buildImportControls adds three tabs to one tab widget in a
 * fixed order: the settings tab first, then one review tab for the OK rows and one for the Dupe
 * rows. settingsTab fills the settings fields, and each reviewTab call fills one ReviewControls,
 * so each review tab's grids, models, buttons and labels land in their own struct. Every widget
 * gets an objectName, either fixed or built from the tab's suffix. All widgets and models are
 * parented to a tab or frame, so Qt frees them with the window.
 */
#include "catalogimport/ImportLayout.h"

#include "catalogimport/WorkListModel.h"
#include "widgets/DriveList.h"
#include "widgets/PictureButton.h"
#include "widgets/TrackGridView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A null name leaves the objectName unset; a non-null name is copied at once, so a temporary
// buffer such as one from qPrintable is enough.
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);  // catalogue text is never rich text
  return l;
}

// "Kies": the check box in the middle of its cell.
class CentredCheck : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws the cell first without its check box, so background, selection and focus look as usual,
  // then draws the box alone centred over the full cell.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    // Fills checkState and the other cell data from the model; without it, checked would always
    // read false.
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Read before the indicator flag is cleared; a partially checked value falls to Off below.
    const bool checked = cell.checkState == Qt::Checked;
    // Without clearing this flag, the style would also paint the box at its usual left-hand spot,
    // giving two boxes.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    QStyleOptionViewItem box = cell;
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The flag is set again on the copy only to ask the style for the indicator's size; its
    // position comes from the next line.
    const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget).size();
    box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, option.rect);
    // Focus is dropped so no focus frame is drawn around the small box, since the cell already
    // shows it.
    box.state = (cell.state & ~QStyle::State_HasFocus) | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
  }
};

// Builds a read-only grid that selects one whole row at a time; widths are in pixels, and the last
// column takes whatever width is left.
TrackGridView* reviewGrid(WorkListModel* rows, const char* name, QWidget* parent) {
  auto* g = new TrackGridView(rows, parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setTabKeyNavigation(false);  // Tab goes on to the player buttons
  g->verticalHeader()->setDefaultSectionSize(20);
  g->setColumnWidth(WorkListModel::ColKies, 40);
  g->setColumnWidth(WorkListModel::ColArtiest, 140);
  g->setColumnWidth(WorkListModel::ColTitel, 150);
  g->setColumnWidth(WorkListModel::ColJaartal, 55);
  g->horizontalHeader()->setStretchLastSection(true);
  // The delegate is parented to the grid, so it is freed with it; only the Kies column draws its
  // box centred.
  g->setItemDelegateForColumn(WorkListModel::ColKies, new CentredCheck(g));
  return g;
}

// Example with suffix "OK": the tab becomes "tabOK", the grids "dbgOK" and "dbgOK2", and the
// buttons "cmdStopOK", "cmdRewOK" and "cmdFfwOK". The play button's name is passed in whole
// because it does not follow the suffix pattern.
QWidget* reviewTab(ReviewControls& c, const char* suffix, const char* playName, QWidget* parent) {
  auto* tab = new QWidget(parent);
  tab->setObjectName(QStringLiteral("tab%1").arg(QString::fromLatin1(suffix)));
  const QString s = QString::fromLatin1(suffix);
  c.rowsOld = new WorkListModel(tab);
  c.rowsNew = new WorkListModel(tab);
  c.gridOld = reviewGrid(c.rowsOld, qPrintable(QStringLiteral("dbg") + s), tab);
  // arg(s) fills %1 and arg(2) then fills %2, so "OK" gives "dbgOK2".
  c.gridNew = reviewGrid(c.rowsNew, qPrintable(QStringLiteral("dbg%1%2").arg(s).arg(2)), tab);
  auto* grids = new QStackedLayout;  // both grids in one place; the format options choose
  // With StackAll, both grids stay visible on top of each other, so each grid's own visibility
  // decides which one shows, not the layout's current index.
  grids->setStackingMode(QStackedLayout::StackAll);
  grids->addWidget(c.gridOld);
  grids->addWidget(c.gridNew);

  c.stop = pictureButton(tab, qPrintable(QStringLiteral("cmdStop") + s), QStyle::SP_MediaStop, QStringLiteral("Stop"));
  c.play = pictureButton(tab, playName, QStyle::SP_MediaPlay, QStringLiteral("Afspelen"));
  c.back = pictureButton(tab, qPrintable(QStringLiteral("cmdRew") + s), QStyle::SP_MediaSeekBackward,
                         QStringLiteral("10 seconden terug"));
  c.forward = pictureButton(tab, qPrintable(QStringLiteral("cmdFfw") + s), QStyle::SP_MediaSeekForward,
                            QStringLiteral("10 seconden vooruit"));
  for (QPushButton* b : {c.stop, c.play, c.back, c.forward}) b->setFixedSize(40, 32);
  c.artiest = plainLabel(QString(), qPrintable(QStringLiteral("lblArtiest") + s), tab);
  c.titel = plainLabel(QString(), qPrintable(QStringLiteral("lblTitel") + s), tab);

  auto* labels = new QVBoxLayout;
  labels->addWidget(c.artiest);
  labels->addWidget(c.titel);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(c.stop);
  bottom->addWidget(c.play);
  bottom->addWidget(c.back);
  bottom->addWidget(c.forward);
  bottom->addSpacing(8);
  // Stretch 1 gives the performer and title labels all the width beyond the fixed buttons and the
  // 8-pixel gap.
  bottom->addLayout(labels, 1);
  // Giving the tab as the parent makes this the tab's layout, which adopts the nested layouts'
  // widgets.
  auto* col = new QVBoxLayout(tab);
  col->addLayout(grids, 1);
  col->addLayout(bottom);
  return tab;
}

// Writes the settings fields of c and returns the tab; the old-format option starts checked and
// Start starts disabled.
QWidget* settingsTab(ImportControls& c, QWidget* parent) {
  auto* tab = new QWidget(parent);
  tab->setObjectName(QStringLiteral("tabInstelling"));

  auto* frame = new QGroupBox(QStringLiteral("Import-Instelling"), tab);
  c.optOud = new QRadioButton(QStringLiteral("Oude Kelvasto CD's importeren (kelvasto.mdb - bestand)"), frame);
  c.optOud->setObjectName(QStringLiteral("optOud"));
  c.optNieuw = new QRadioButton(QStringLiteral("Nieuwe Kelvasto CD's importeren (index.mdb - bestand)"), frame);
  c.optNieuw->setObjectName(QStringLiteral("optNieuw"));
  // A QButtonGroup is exclusive by default, so exactly one format is checked from the start.
  auto* options = new QButtonGroup(frame);
  options->addButton(c.optOud);
  options->addButton(c.optNieuw);
  c.optOud->setChecked(true);
  c.chkBestanden = new QCheckBox(QStringLiteral("Alleen database importeren (geen bestanden overzetten)"), frame);
  c.chkBestanden->setObjectName(QStringLiteral("chkBestanden"));
  c.cobType = new QComboBox(frame);
  c.cobType->setObjectName(QStringLiteral("cobType"));
  // Each item's data equals its index, 0 to 3, the same numbering as the state's importType.
  c.cobType->addItem(QStringLiteral("Zoals op CD-ROM bepaald is"), 0);
  c.cobType->addItem(QStringLiteral("Hits"), 1);
  c.cobType->addItem(QStringLiteral("Classics"), 2);
  c.cobType->addItem(QStringLiteral("Bewaar-tracks"), 3);
  auto* label3 = plainLabel(QStringLiteral("De tracks worden geimporteerd als "), "Label3", frame);
  label3->setBuddy(c.cobType);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(label3);
  typeRow->addWidget(c.cobType, 1);
  auto* frameCol = new QVBoxLayout(frame);
  frameCol->addWidget(c.optOud);
  frameCol->addWidget(c.optNieuw);
  frameCol->addWidget(c.chkBestanden);
  frameCol->addLayout(typeRow);

  c.drive1 = new DriveList(tab);
  c.drive1->setObjectName(QStringLiteral("Drive1"));
  c.cmdAdvanced = new QPushButton(QStringLiteral("Geavanceerd"), tab);
  c.cmdAdvanced->setObjectName(QStringLiteral("cmdAdvanced"));
  c.drive2 = new DriveList(tab);
  c.drive2->setObjectName(QStringLiteral("Drive2"));
  c.txtDoel = new QLineEdit(tab);
  c.txtDoel->setObjectName(QStringLiteral("txtDoel"));
  c.cmdPath = new QPushButton(QStringLiteral("..."), tab);
  c.cmdPath->setObjectName(QStringLiteral("cmdPath"));
  c.cmdPath->setToolTip(QStringLiteral("Bestand selecteren"));
  c.cmdPath->setFixedWidth(32);
  auto* label1 = plainLabel(QStringLiteral("Brondatabase"), "Label1", tab);
  label1->setBuddy(c.drive1);
  auto* label2 = plainLabel(QStringLiteral("Bestemming"), "Label2", tab);
  label2->setBuddy(c.drive2);
  auto* drives = new QGridLayout;
  drives->addWidget(label1, 0, 0);
  drives->addWidget(c.drive1, 0, 1);
  // cmdAdvanced spans columns 2 and 3, while cmdPath below it takes only column 2.
  drives->addWidget(c.cmdAdvanced, 0, 2, 1, 2);
  drives->addWidget(label2, 1, 0);
  drives->addWidget(c.drive2, 1, 1);  // txtDoel takes this place in the new format
  // A grid cell can hold two widgets; if both were shown, they would be drawn over each other.
  drives->addWidget(c.txtDoel, 1, 1);
  drives->addWidget(c.cmdPath, 1, 2);
  drives->setColumnStretch(1, 1);
  for (QWidget* w : {static_cast<QWidget*>(c.cmdAdvanced), static_cast<QWidget*>(c.cmdPath)}) {
    // sizePolicy returns a copy, so it is changed and then set back.
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);  // the drive lists keep their width in both formats
    w->setSizePolicy(keep);
  }

  auto* progress = new QGroupBox(QStringLiteral("Vooruitgang"), tab);
  c.lblStatus = plainLabel(QString(), "lblStatus", progress);
  c.barStatus = new QProgressBar(progress);
  c.barStatus->setObjectName(QStringLiteral("barStatus"));
  // The run's pass hook later resets the range to the row count and hides the bar when a pass has
  // no rows.
  c.barStatus->setRange(0, 100);
  c.barStatus->setValue(0);
  c.barStatus->setTextVisible(false);
  auto* progressCol = new QVBoxLayout(progress);
  progressCol->addWidget(c.lblStatus);
  progressCol->addWidget(c.barStatus);

  c.cmdStart = pictureButton(tab, "cmdStart", QStyle::SP_DialogApplyButton, QStringLiteral("Start importeren"));
  // Nothing in this file enables it again.
  c.cmdStart->setEnabled(false);
  c.cmdAnnuleer = pictureButton(tab, "cmdAnnuleer", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(c.cmdStart);
  buttons->addWidget(c.cmdAnnuleer);

  auto* col = new QVBoxLayout(tab);
  col->addWidget(frame);
  col->addLayout(drives);
  col->addWidget(progress);
  // The stretch pushes Start and Annuleer to the bottom of the tab.
  col->addStretch();
  col->addLayout(buttons);

  // The tab order follows the layout.
  QWidget::setTabOrder(c.optOud, c.optNieuw);
  // Each call places its second widget right after its first, so the ten calls chain all eleven
  // controls in order.
  QWidget::setTabOrder(c.optNieuw, c.chkBestanden);
  QWidget::setTabOrder(c.chkBestanden, c.cobType);
  QWidget::setTabOrder(c.cobType, c.drive1);
  QWidget::setTabOrder(c.drive1, c.cmdAdvanced);
  QWidget::setTabOrder(c.cmdAdvanced, c.drive2);
  QWidget::setTabOrder(c.drive2, c.txtDoel);
  QWidget::setTabOrder(c.txtDoel, c.cmdPath);
  QWidget::setTabOrder(c.cmdPath, c.cmdStart);
  QWidget::setTabOrder(c.cmdStart, c.cmdAnnuleer);
  return tab;
}

}  // namespace

// Tab indexes follow the addTab order: 0 for settings, 1 for OK and 2 for Dupe. The returned
// pointers stay valid as long as window does.
ImportControls buildImportControls(QWidget* window) {
  ImportControls c;
  c.tabImport = new QTabWidget(window);
  c.tabImport->setObjectName(QStringLiteral("tabImport"));
  c.tabImport->addTab(settingsTab(c, c.tabImport), QStringLiteral("Importeren"));
  c.tabImport->addTab(reviewTab(c.ok, "OK", "cmdStartOK", c.tabImport), QStringLiteral("Tracks op CD-ROM"));
  c.tabImport->addTab(reviewTab(c.dupe, "Dupe", "cmdPlayDupe", c.tabImport), QStringLiteral("Dupe-tracks op CD-ROM"));
  // Setting the layout through the constructor only takes effect if window has no layout yet.
  auto* col = new QVBoxLayout(window);
  col->addWidget(c.tabImport);
  return c;
}
