/*
 * Turns a report's pages into a PDF file or a printer job behind PageSink. PageSink owns the
 * painter and begins it on the subclass's device at the first painter() call; finish() ends
 * painting and then commits, abort() ends it and discards, and done_ lets only the first of these
 * act. PdfSink writes through a QSaveFile, so the target file appears only on commit; PrinterSink
 * drives a QPrinter. When the printer-list environment variable is set, printers() and
 * printerJob() take their names from it, and each job becomes a numbered PDF in the output folder;
 * a process-wide set keeps jobs that are still being written from taking the same number.
 */
#include "reportengine/Printers.h"

#include "core/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace report {
namespace {

// Being set at all, even to an empty value, replaces the system list; an empty value then yields
// no printers.
bool seamSet() { return qEnvironmentVariableIsSet("QUARNEL_PRINTERS"); }

QStringList seamPrinters() {
  QStringList out;
  // Entries are split on commas, and those of blanks only are dropped; " A, ,B" gives "A" and "B".
  for (const QString& n : qEnvironmentVariable("QUARNEL_PRINTERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!n.trimmed().isEmpty()) out << n.trimmed();
  return out;
}

class PdfSink : public PageSink {
 public:
  PdfSink(const QString& path, const QPageLayout& layout, const QString& title) : file_(path) {
    // The file is opened before the writer exists, so a folder that cannot be written throws
    // before anything is drawn.
    if (!file_.open(QIODevice::WriteOnly))
      throw OutputError(QStringLiteral("Het bestand %1 kan niet geschreven worden: %2").arg(path, systemtext::ofFile(file_)));
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(300);
    writer_->setPageLayout(layout);
    writer_->setTitle(title);
    writer_->setCreator(QStringLiteral("Quarnel"));
  }
  ~PdfSink() override {
    // The writer writes into file_ and lets go of it here, before file_ itself is destroyed.
    writer_.reset();
    // A QSaveFile that was not committed removes its temporary file.
  }

 protected:
  QPagedPaintDevice* device() override { return writer_.get(); }
  // Only here does the temporary file take the target's name; a failure throws with the system's
  // reason.
  void commit() override {
    if (!file_.commit())
      throw OutputError(QStringLiteral("Het bestand %1 kan niet geschreven worden: %2")
                            .arg(file_.fileName(), systemtext::ofFile(file_)));
  }
  // Once writing is cancelled, file_ is never moved to the target's name.
  void discard() override { file_.cancelWriting(); }

 private:
  QSaveFile file_;
  std::unique_ptr<QPdfWriter> writer_;
};

class PrinterSink : public PageSink {
 public:
  PrinterSink(const QString& name, const QPageLayout& layout, const QString& title)
      : printer_(QPrinter::HighResolution) {
    printer_.setPrinterName(name);
    // An unknown name leaves the printer invalid, which is caught here rather than at the first
    // page.
    if (!printer_.isValid()) throw OutputError(QStringLiteral("De printer %1 is niet beschikbaar.").arg(name));
    // With a full page, the layout's coordinates start at the paper's corner and not at the
    // printable area.
    printer_.setFullPage(true);
    printer_.setPageLayout(layout);
    printer_.setDocName(title);
  }

 protected:
  QPagedPaintDevice* device() override { return &printer_; }
  // The job goes out when finish() ends the painter, so nothing is left to do here.
  void commit() override {}
  void discard() override { printer_.abort(); }

 private:
  QPrinter printer_;
};

// Numbers taken by jobs of this program that are still being written.
QSet<int>& numbersInUse() {
  // One set for the whole process, built at its first use.
  static QSet<int> inUse;
  return inUse;
}

// Holds a seam job's number while its file is being written.
struct SeamNumber {
  // The number is taken for as long as this object lives; copying is deleted so it is released
  // only once.
  explicit SeamNumber(int n) : number(n) { numbersInUse().insert(n); }
  ~SeamNumber() { numbersInUse().remove(number); }
  SeamNumber(const SeamNumber&) = delete;
  SeamNumber& operator=(const SeamNumber&) = delete;
  int number;
};

// A job to a seam printer: a PDF file under the next free number.
class SeamSink : private SeamNumber, public PdfSink {
 public:
  // SeamNumber is the first base, so the number is taken before the file opens and is still
  // released when PdfSink's constructor throws.
  SeamSink(const QString& folder, int number, const QPageLayout& layout, const QString& title)
      : SeamNumber(number), PdfSink(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(number)), layout, title) {}
};

std::unique_ptr<PageSink> seamJob(const QPageLayout& layout, const QString& title) {
  const QString folder = qEnvironmentVariable("QUARNEL_PRINT_OUT");
  // An unset variable or a path that is not a folder stops the job before any number is chosen.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    throw OutputError(QStringLiteral("De afdrukmap %1 bestaat niet.").arg(folder));
  // The number after the highest one in the folder (finished files and files
  // still being written) and after every job of this program still running.
  static const QRegularExpression numbered(QStringLiteral("^(\\d{1,9})\\.pdf(\\..*)?$"));
  int highest = 0;
  // Hidden files count too, and the pattern also takes "<n>.pdf.<suffix>", so a file still being
  // written holds its number; with 1.pdf, 3.pdf and 4.pdf.tmp in the folder and 5 in use, the job
  // becomes 6.pdf.
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    const auto m = numbered.match(name);
    if (m.hasMatch()) highest = std::max(highest, m.captured(1).toInt());
  }
  for (int n : numbersInUse()) highest = std::max(highest, n);
  return std::make_unique<SeamSink>(folder, highest + 1, layout, title);
}

}  // namespace

QStringList printers() {
  if (seamSet()) return seamPrinters();
  QStringList names = QPrinterInfo::availablePrinterNames();
  const QString def = QPrinterInfo::defaultPrinterName();
  // The default moves to the front only when the list holds it; removeAll also drops repeats of
  // it.
  if (!def.isEmpty() && names.removeAll(def) > 0) names.prepend(def);
  return names;
}

PageSink::~PageSink() = default;

QPainter& PageSink::painter() {
  // On a failed begin the painter is dropped, so a later call tries again instead of returning a
  // painter that never began.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device())) {
      painter_.reset();
      throw OutputError(QStringLiteral("Het afdrukken kon niet beginnen."));
    }
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::TextAntialiasing);
  }
  return *painter_;
}

void PageSink::newPage() {
  // This begins the first page if painting has not begun; newPage() called before any drawing
  // therefore leaves page one blank.
  painter();
  if (!device()->newPage()) throw OutputError(QStringLiteral("Een nieuwe pagina kon niet begonnen worden."));
}

void PageSink::finish() {
  if (done_) return;
  painter();  // a job of no pages still makes one blank page
  // done_ is set before end and commit, so when either throws, a later abort() does nothing more.
  done_ = true;
  if (!painter_->end()) {
    painter_.reset();
    discard();
    throw OutputError(QStringLiteral("De pagina's konden niet geschreven worden."));
  }
  painter_.reset();
  commit();
}

void PageSink::abort() {
  if (done_) return;
  done_ = true;
  // The result of end is ignored, since the job is dropped either way.
  if (painter_) painter_->end();
  painter_.reset();
  discard();
}

std::unique_ptr<PageSink> pdfFile(const QString& path, const QPageLayout& layout, const QString& title) {
  return std::make_unique<PdfSink>(path, layout, title);
}

std::unique_ptr<PageSink> printerJob(const QString& printer, const QPageLayout& layout, const QString& title) {
  if (seamSet()) {
    // In the variable's mode only its names are accepted; otherwise PrinterSink's constructor
    // checks the name.
    if (!seamPrinters().contains(printer)) throw OutputError(QStringLiteral("De printer %1 is niet beschikbaar.").arg(printer));
    return seamJob(layout, title);
  }
  return std::make_unique<PrinterSink>(printer, layout, title);
}

}  // namespace report
