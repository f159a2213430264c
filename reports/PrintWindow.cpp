/*
 * Builds the print window and carries one print request through it. printRequest starts the
 * request, copieerData takes the ids the track list holds and hands them to a ListCopy on its own
 * thread, and copyEnded, reached through the copy's ended signal, runs the chosen report over the
 * print database. Both buttons stay disabled while the copy runs. A close during the copy is held
 * back through closeAfterCopy_: the copy is stopped, and copyEnded closes the window instead of
 * printing. The print database is reset once, in the constructor, before any request can copy into
 * it.
 */
#include "reports/PrintWindow.h"

#include "data/Databases.h"
#include "widgets/ErrorReport.h"
#include "widgets/Icons.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "reports/ListCopy.h"
#include "reports/PrintDatabase.h"
#include "reports/RunReport.h"
#include "widgets/ChildFrame.h"
#include "widgets/PictureButton.h"
#include "widgets/TrackGridView.h"
#include "widgets/TrackListAccess.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The compact option picks this template and the full option picks kFull; runReport makes the
// choice.
const QString kCompact = QStringLiteral("quarnel-alg.rpt");
const QString kFull = QStringLiteral("quarnel-all.rpt");

}  // namespace

PrintWindow::PrintWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kPrint);
  setWindowTitle(QStringLiteral("Afdrukken"));
  setWindowIcon(icons::printer());
  build();
  // The print database anew for every load; nothing of it is reported.
  printdb::reset();
  // The same path serves as the file the copy fills and the file the report reads, for the whole
  // life of the window.
  datPrint_ = printdb::printPath();
}

PrintWindow::~PrintWindow() = default;

void PrintWindow::build() {
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("fraOpties"));
  optComp_ = new QRadioButton(QStringLiteral("Compacte lijst afdrukken"), frame);
  optComp_->setObjectName(QStringLiteral("optComp"));
  optComp_->setChecked(true);
  optFull_ = new QRadioButton(QStringLiteral("Uitgebreide lijst afdrukken"), frame);
  optFull_->setObjectName(QStringLiteral("optFull"));
  auto* options = new QVBoxLayout(frame);
  options->addWidget(optComp_);
  options->addWidget(optFull_);

  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  lblStatus_->setTextFormat(Qt::PlainText);
  QFont bold = lblStatus_->font();
  bold.setBold(true);
  lblStatus_->setFont(bold);
  lblStatus_->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
  // The label starts empty, so this reserves one line of text for it before the fixed size is
  // taken from the layout.
  lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().height() + 4);

  cmdPrint_ = pictureButton(this, "cmdPrint", QStyle::SP_DialogSaveButton, QStringLiteral("Afdrukken"));
  cmdPrint_->setIcon(icons::printer());
  cmdStop_ = pictureButton(this, "cmdStop", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdPrint_);
  buttons->addWidget(cmdStop_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(lblStatus_);
  layout->addLayout(buttons);
  // The window is fixed at the layout's hint, but never smaller than 248 by 184.
  setFixedSize(sizeHint().expandedTo(QSize(248, 184)));

  connect(cmdPrint_, &QPushButton::clicked, this, [this] { guarded([this] { printRequest(); }); });
  connect(cmdStop_, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void PrintWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // framed_ limits the frame fix and the first focus to the first show, so a later show does not
  // repeat them.
  if (framed_) return;
  framed_ = true;
  fixChildFrame(this);
  optComp_->setFocus();
}

bool PrintWindow::copying() const { return copy_ && copy_->running(); }

void PrintWindow::printRequest() {
  // A second click during a copy does nothing; the running copy's copyEnded finishes the first
  // request.
  if (copying()) return;
  lblStatus_->setText(QStringLiteral("Verzamelt gegevens...."));
  // repaint draws the status at once, because copieerData may block in a message box or while it
  // opens the track database.
  lblStatus_->repaint();
  // requestEnded is emitted here only when no copy started; otherwise copyEnded emits it, unless
  // the window is closing.
  if (!copieerData()) emit requestEnded();
  // Otherwise the request goes on when the copy has ended.
}

TrackListAccess* PrintWindow::trackList(QString* cause) const {
  auto& reg = WindowRegistry::instance();
  if (!reg.isLoaded(wnd::kList)) {
    // The list opens as at its start; a track database it cannot open is told here, once.
    try {
      dbfiles::open(settings().databaseFolder, schema::DbFile::Tracks);
    } catch (const DbError& e) {
      *cause = e.message();
      return nullptr;
    }
  }
  auto* list = reg.get<TrackListAccess>(wnd::kList);
  // A missing list gets a general cause, which the caller shows through copyFailed.
  if (!list) *cause = QStringLiteral("De tracklijst kon niet geopend worden.");
  return list;
}

bool PrintWindow::copieerData() {
  QString cause;
  TrackListAccess* list = trackList(&cause);
  if (!list) {
    copyFailed(cause);
    return false;
  }
  // An empty list gives a warning and closes the window; returning false tells printRequest that
  // no copy will follow.
  if (list->rowCount() == 0) {
    msg::box(QStringLiteral("Er zijn geen gegevens af te drukken !"), msg::Icon::Exclamation, msg::Buttons::Ok,
             QStringLiteral("Mededeling"));
    closeWindow();
    return false;
  }
  // The rows the list shows, as it holds them; where it lost them, nothing is printed.
  printdb::ListRows rows{list->tracks().path(), {}};
  try {
    // heldIds may throw DbError; its message goes to copyFailed and no copy is started.
    rows.ids = list->heldIds();
  } catch (const DbError& e) {
    copyFailed(e.message());
    return false;
  }
  // Any earlier ListCopy has already ended, because printRequest returns while copying(), so
  // replacing it does not wait. The window title is the name a refused take-over of the side files
  // shows while the copy reads.
  copy_ = std::make_unique<ListCopy>(datPrint_, std::move(rows), windowTitle());
  connect(copy_.get(), &ListCopy::ended, this, [this](bool copied, const QString& why) {
    guarded([&] { copyEnded(copied, why); });
  });
  // Both buttons stay off until copyEnded, so neither a second print nor the leave button acts
  // during the copy; a window close still reaches closeEvent.
  cmdPrint_->setEnabled(false);
  cmdStop_->setEnabled(false);
  copy_->start();
  return true;
}

void PrintWindow::copyEnded(bool copied, const QString& cause) {
  cmdPrint_->setEnabled(true);
  cmdStop_->setEnabled(true);
  // A close asked for during the copy wins: nothing is printed and requestEnded is not emitted.
  if (closeAfterCopy_) {
    closeWindow();
    return;
  }
  if (!copied) {
    copyFailed(cause);
    emit requestEnded();
    return;
  }
  // The list stands on its first row, as after it was walked.
  if (auto* list = WindowRegistry::instance().find<TrackListAccess>(wnd::kList))
    list->grid()->setCurrentRow(0);
  lblStatus_->clear();
  // The result of runReport is not checked: requestEnded follows whether a preview opened or not.
  runReport();
  emit requestEnded();
}

void PrintWindow::copyFailed(const QString& cause) {
  lblStatus_->clear();
  msg::box(QStringLiteral("De lijst kon niet naar de printdatabase gekopieerd worden.\n") + cause,
           msg::Icon::Exclamation, msg::Buttons::Ok, QStringLiteral("Waarschuwing"));
}

void PrintWindow::runReport() {
  report::Request r;
  r.templateName = optComp_->isChecked() ? kCompact : kFull;
  r.databasePath = datPrint_;
  r.query = Query{QStringLiteral("Audio"), {}, {}, QStringLiteral("rowid")};  // the list's order, as copied
  r.stationsOwnFile = true;  // the first page of a long list at once
  reports::runReport(r, this);
}

void PrintWindow::closeWindow() {
  // Inside the main window its frame closes, and the window with it.
  if (WindowRegistry::instance().window(wnd::kPrint) == this) WindowRegistry::instance().close(wnd::kPrint);
  else close();
}

void PrintWindow::closeEvent(QCloseEvent* e) {
  // ListCopy clears its thread before it emits ended, so when copyEnded sees closeAfterCopy_ and
  // calls closeWindow again, copying() is false and the close goes through.
  if (copying()) {
    // The copy ends rolled back and nothing is printed; the window closes then.
    closeAfterCopy_ = true;
    copy_->stop();
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}
