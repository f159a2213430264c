/*
 * Shows a prepared report one page at a time and writes it to a printer or a PDF file. Each shown
 * page is painted into an image at the layout's resolution and then scaled down to screen pixels.
 * Printing and saving both build a PageWriter around a sink, and a zero-interval timer calls
 * stepJob once per event-loop pass until the writer reaches its end. updateControls keeps the
 * buttons in line with the current page and with whether a job exists. Closing the window, or a
 * failed step, goes through endJob, which stops the timer and drops the writer.
 */
#include "reportengine/ReportWindow.h"

#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {
namespace {

// Pixels per inch assumed for the screen image; pageImage and the constructor's window size both
// use it.
constexpr double kScreenDpi = 96;

// An auto-raised tool button with one of the style's standard icons, named so that it can be found
// by object name.
QToolButton* navButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The page is drawn as on paper, at the resolution of its layout, and scaled
// down to the screen's pixels: every text then stands where the print puts it.
constexpr double kLayoutDpi = 1200;

// Sizes the image from the template's page in mm at kScreenDpi. For A4 that is 210 / 25.4 * 96 ≈
// 794 by 297 / 25.4 * 96 ≈ 1123 pixels. The image also claims kLayoutDpi (1200 / 0.0254 ≈ 47244
// dots per metre), so anything the report sizes from the device, such as fonts in points, comes
// out at layout resolution. The painter is then scaled by 96 / 1200, so paintPage works entirely
// in layout units.
QImage pageImage(const Report& report, int page) {
  const QSizeF mm = report.layoutTemplate().pageMm();
  QImage img(QSize(qRound(mm.width() / 25.4 * kScreenDpi), qRound(mm.height() / 25.4 * kScreenDpi)),
             QImage::Format_RGB32);
  const int dpm = qRound(kLayoutDpi / 0.0254);
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(kScreenDpi / kLayoutDpi, kScreenDpi / kLayoutDpi);
  report.paintPage(p, page);
  return img;
}

// Climbs parent links to the outermost widget; null stays null.
QWidget* topWindowOf(QWidget* w) {
  while (w && w->parentWidget()) w = w->parentWidget();
  return w;
}

}  // namespace

// Because of Qt::Window with a parent, this is its own window and is destroyed with that parent.
// WA_DeleteOnClose makes it free itself once closed.
ReportWindow::ReportWindow(std::shared_ptr<const Report> report, QWidget* parent)
    : QWidget(parent, Qt::Window), report_(std::move(report)) {
  setObjectName(QStringLiteral("frmRapport"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(report_->title().isEmpty() ? QStringLiteral("Afdrukvoorbeeld") : report_->title());

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  cmdEerste_ = navButton(this, "cmdEerste", QStyle::SP_MediaSkipBackward, QStringLiteral("Eerste pagina"));
  cmdVorige_ = navButton(this, "cmdVorige", QStyle::SP_ArrowBack, QStringLiteral("Vorige pagina"));
  lblPagina_ = new QLabel(this);
  lblPagina_->setObjectName(QStringLiteral("lblPagina"));
  cmdVolgende_ = navButton(this, "cmdVolgende", QStyle::SP_ArrowForward, QStringLiteral("Volgende pagina"));
  cmdLaatste_ = navButton(this, "cmdLaatste", QStyle::SP_MediaSkipForward, QStringLiteral("Laatste pagina"));
  // The casts let one initializer list hold the tool buttons and the label.
  for (QWidget* w : {static_cast<QWidget*>(cmdEerste_), static_cast<QWidget*>(cmdVorige_),
                     static_cast<QWidget*>(lblPagina_), static_cast<QWidget*>(cmdVolgende_),
                     static_cast<QWidget*>(cmdLaatste_)})
    bar->addWidget(w);
  bar->addStretch(1);
  auto* printerLabel = new QLabel(QStringLiteral("Printer"), this);
  cobPrinter_ = new QComboBox(this);
  cobPrinter_->setObjectName(QStringLiteral("cobPrinter"));
  cobPrinter_->addItems(printers());
  cobPrinter_->setMinimumContentsLength(18);
  printerLabel->setBuddy(cobPrinter_);
  cmdAfdrukken_ = button(this, "cmdAfdrukken", QStringLiteral("&Afdrukken"));
  cmdOpslaanPdf_ = button(this, "cmdOpslaanPdf", QStringLiteral("Opslaan als &PDF"));
  cmdSluiten_ = button(this, "cmdSluiten", QStringLiteral("&Sluiten"));
  bar->addWidget(printerLabel);
  bar->addWidget(cobPrinter_);
  bar->addWidget(cmdAfdrukken_);
  bar->addWidget(cmdOpslaanPdf_);
  bar->addWidget(cmdSluiten_);
  layout->addLayout(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scrPagina"));
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  pagView_ = new QLabel;
  pagView_->setObjectName(QStringLiteral("pagView"));
  pagView_->setFrameShape(QFrame::Box);
  scroll_->setWidget(pagView_);
  layout->addWidget(scroll_, 1);

  prgVoortgang_ = new QProgressBar(this);
  prgVoortgang_->setObjectName(QStringLiteral("prgVoortgang"));
  prgVoortgang_->setVisible(false);
  layout->addWidget(prgVoortgang_);

  connect(cmdEerste_, &QToolButton::clicked, this, [this] { showPage(0); });
  connect(cmdVorige_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
  connect(cmdVolgende_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
  // The last index comes from pageCount at click time; showPage clamps any out-of-range index.
  connect(cmdLaatste_, &QToolButton::clicked, this, [this] { showPage(report_->pageCount() - 1); });
  // Both jobs run inside guarded, and each method returns at once if a job already exists.
  connect(cmdAfdrukken_, &QPushButton::clicked, this, [this] { guarded([this] { afdrukken(); }); });
  connect(cmdOpslaanPdf_, &QPushButton::clicked, this, [this] { guarded([this] { opslaanPdf(); }); });
  connect(cmdSluiten_, &QPushButton::clicked, this, &QWidget::close);
  // Interval 0: the timer fires whenever the event loop is free, so one page is written per pass
  // and input is handled between pages.
  stepper_.setInterval(0);
  connect(&stepper_, &QTimer::timeout, this, [this] { stepJob(); });

  // The window is sized for the page plus room for the bar, then held between 640 and 1100 pixels
  // wide and 480 and 900 high. For A4 portrait: 794 + 60 = 854 wide, and 1123 + 120 = 1243 high,
  // cut to 900.
  const QSizeF mm = report_->layoutTemplate().pageMm();
  resize(qBound(640, qRound(mm.width() / 25.4 * kScreenDpi) + 60, 1100),
         qBound(480, qRound(mm.height() / 25.4 * kScreenDpi) + 120, 900));
  showPage(0);
  cmdSluiten_->setFocus();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::showPage(int page) {
  // Clamps to the valid pages, so the navigation buttons and keys can pass one past either end.
  page_ = qBound(0, page, report_->pageCount() - 1);
  pagView_->setPixmap(QPixmap::fromImage(pageImage(*report_, page_)));
  pagView_->adjustSize();
  lblPagina_->setText(QStringLiteral("Pagina %1 van %2").arg(page_ + 1).arg(report_->pageCount()));
  updateControls();
}

void ReportWindow::updateControls() {
  // Navigation stays available during a job. Only the printer choice and the two output buttons
  // wait for it to end, and printing also needs at least one printer in the list.
  const bool idle = !job_;
  cmdEerste_->setEnabled(page_ > 0);
  cmdVorige_->setEnabled(page_ > 0);
  cmdVolgende_->setEnabled(page_ + 1 < report_->pageCount());
  cmdLaatste_->setEnabled(page_ + 1 < report_->pageCount());
  cobPrinter_->setEnabled(idle && cobPrinter_->count() > 0);
  cmdAfdrukken_->setEnabled(idle && cobPrinter_->count() > 0);
  cmdOpslaanPdf_->setEnabled(idle);
}

void ReportWindow::afdrukken() {
  // Returns without doing anything while a job exists or when no printer is selected.
  if (job_ || cobPrinter_->currentText().isEmpty()) return;
  startJob(printerJob(cobPrinter_->currentText(), report_->pageLayout(), report_->title()));
}

void ReportWindow::opslaanPdf() {
  if (job_) return;
  // Suggests a file in the home folder named after the report title, or "rapport" when the title
  // is empty. For example, "Leden" gives "Leden.pdf" there.
  const QString start = QDir(QDir::homePath()).filePath((report_->title().isEmpty() ? QStringLiteral("rapport")
                                                                                       : report_->title()) +
                                                        QStringLiteral(".pdf"));
  const auto path = msg::saveFile(QStringLiteral("Opslaan als PDF"), start, QStringLiteral("PDF-bestanden (*.pdf)"),
                                  QStringLiteral("pdf"));
  // No path means the dialog was left without a choice, so no job starts.
  if (!path) return;
  startJob(pdfFile(*path, report_->pageLayout(), report_->title()));
}

void ReportWindow::startJob(std::unique_ptr<PageSink> sink) {
  // The writer shares ownership of the report. The progress bar's range is its total, and the bar
  // advances through done() as steps are taken.
  job_ = std::make_unique<PageWriter>(report_, std::move(sink));
  prgVoortgang_->setRange(0, job_->total());
  prgVoortgang_->setValue(0);
  prgVoortgang_->setVisible(true);
  updateControls();
  stepper_.start();
}

void ReportWindow::stepJob() {
  // A tick that arrives after the job is gone only stops the timer.
  if (!job_) return stepper_.stop();
  const bool ok = guarded([this] {
    if (!job_->atEnd()) {
      job_->step();
      prgVoortgang_->setValue(job_->done());
    } else {
      // finish runs once, on the tick after the last step, before the writer is dropped as
      // completed.
      job_->finish();
      endJob(true);
    }
  });
  // Any step or finish that guarded reports as failed ends the job as not completed.
  if (!ok) endJob(false);
}

void ReportWindow::endJob(bool completed) {
  // The timer stops first, so no further tick reaches stepJob while the job is being torn down.
  stepper_.stop();
  job_.reset();  // an unfinished job is dropped here, its file with it
  prgVoortgang_->setVisible(false);
  updateControls();
  // Emitted after the controls are back in their idle state.
  emit jobEnded(completed);
}

void ReportWindow::closeEvent(QCloseEvent* event) {
  // A job that is still running ends between two pages and leaves nothing behind.
  if (job_) endJob(false);
  event->accept();
}

void ReportWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // These three keys act whatever modifiers are held, before the Control check below.
    case Qt::Key_PageDown: showPage(page_ + 1); return;
    case Qt::Key_PageUp: showPage(page_ - 1); return;
    case Qt::Key_Escape: close(); return;
    default: break;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_Home) return showPage(0);
    if (event->key() == Qt::Key_End) return showPage(report_->pageCount() - 1);
  }
  // Any key not handled here goes to QWidget.
  QWidget::keyPressEvent(event);
}

ReportWindow* showPreview(std::shared_ptr<const Report> report, QWidget* owner) {
  // Parenting to the owner's top window keeps the preview tied to that window rather than to
  // whichever inner widget asked for it.
  auto* w = new ReportWindow(std::move(report), topWindowOf(owner));
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

// A failed preparation is returned with no window opened. Otherwise the preview is left open and
// nothing is returned.
std::optional<Failure> run(const Request& request, QWidget* owner) {
  Prepared p = prepare(request);
  if (p.failure) return p.failure;
  showPreview(p.report, owner);
  return std::nullopt;
}

}  // namespace report
