/*
 * Turns a request into a Report whose rows are already read, and writes its pages out. prepare
 * checks the request step by step: printers, the template name and file, the parsed template, then
 * the database, its table and columns, and finally the rows. Each refusal comes back as a Prepared
 * with a Failure kind and a Dutch message, with no report. A Report builds its layout from its own
 * members as it is constructed. PageWriter sends one page per step to a sink, and finish()
 * completes the sink, while a writer destroyed unfinished aborts it.
 */
#include "reportengine/ReportRun.h"

#include "core/FileUtility.h"

#include <QFile>
#include <QFileInfo>

namespace report {
namespace {

// Templates above this size are refused before they are parsed.
constexpr qint64 kMaxTemplateBytes = 256 * 1024;

Prepared failed(Failure f, const QString& detail) { return Prepared{nullptr, f, detail}; }

}  // namespace

// The layout is built from the members template_ and rows_, not from the moved-from parameters;
// this holds because those members are declared before layout_. The print date is taken here, when
// the report is built.
Report::Report(Template t, RowSet rows)
    : template_(std::move(t)), rows_(std::move(rows)),
      layout_(makeLayout(template_, rows_, QDateTime::currentDateTime())) {}

// No margins here: the painter's device is the whole sheet, and the layouts place everything
// inside the template's own margins through contentMm().
QPageLayout Report::pageLayout() const {
  return QPageLayout(template_.pageSize, template_.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Does no checking of its own; prepare vets the name before it calls this.
QString templatePath(const QString& name) {
  return fileutil::join(fileutil::join(fileutil::programFolder(), QStringLiteral("rep")), name);
}

Prepared prepare(const Request& request) {
  // Checked first, so that without a printer no template or database is touched.
  if (printers().isEmpty()) return failed(Failure::NoPrinter, QStringLiteral("Er is geen printer geinstalleerd"));

  // The template: a plain file name in rep/, small, and sound as a whole.
  if (request.templateName.isEmpty() || request.templateName.contains(QLatin1Char('/')) ||
      request.templateName.startsWith(QLatin1Char('.')))
    return failed(Failure::TemplateMissing, QStringLiteral("Ongeldige templatenaam %1").arg(request.templateName));
  // By here the name is not empty, holds no '/' and does not start with '.'.
  const QString path = templatePath(request.templateName);
  QFile file(path);
  // isFile refuses a directory or a missing path before open is tried.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return failed(Failure::TemplateMissing, QStringLiteral("De template %1 ontbreekt").arg(path));
  if (file.size() > kMaxTemplateBytes)
    return failed(Failure::TemplateInvalid, QStringLiteral("De template %1 is te groot").arg(path));
  TemplateError error;
  // The read is capped at one byte past the limit, so no more than that reaches the parser,
  // whatever the file holds by then.
  std::optional<Template> t = parseTemplate(file.read(kMaxTemplateBytes + 1), &error);
  if (!t) return failed(Failure::TemplateInvalid, QStringLiteral("%1: %2").arg(path, error.message));

  // The data: the file, the template's table and columns, then the rows.
  try {
    // A DbError thrown by this or any database call below is caught at the end and becomes
    // DataMissing.
    const Database db = request.readOnly ? Database::openForReading(request.databasePath)
                                         : Database::open(request.databasePath);
    // An empty result means the table is not there. The name returned here, not the template's
    // spelling, is used from now on.
    const QString table = tableIn(db, t->table);
    if (table.isEmpty())
      return failed(Failure::DataMissing, QStringLiteral("%1 bevat geen tabel %2").arg(request.databasePath, t->table));
    // Columns that are missing count against the template, not the data.
    const QStringList missing = missingColumns(db, table, t->columnsUsed());
    if (!missing.isEmpty())
      return failed(Failure::TemplateInvalid,
                    QStringLiteral("De tabel %1 heeft geen kolom %2").arg(table, missing.join(QStringLiteral(", "))));
    RowSet rows;
    // A chart's rows are its counted groups, put in the template's order. The chart layout reads
    // each row's "label" and "count".
    if (t->kind == Kind::Chart) {
      QVector<ChartGroup> groups = countGroups(db, table, t->chartColumn, request.query);
      orderGroups(groups, t->chartOrder);
      rows = groupRows(groups);
    } else {
      // A reader of a rollback-journal file would hold off even the station's
      // own next write of it (a new print while the preview is open).
      const Reading reading = request.stationsOwnFile && !readsHoldWritersOff(db) ? Reading::AsLaidOut : Reading::Whole;
      rows = readRows(db, table, t->columnsUsed(), request.query, reading);
    }
    // A Report is never made over an empty row set.
    if (rows.size() == 0) return failed(Failure::NoRows, QStringLiteral("Er zijn geen gegevens af te drukken"));
    return Prepared{std::make_shared<Report>(std::move(*t), std::move(rows)), std::nullopt, QString()};
  } catch (const DbError& e) {
    return failed(Failure::DataMissing, e.message());
  }
}

PageWriter::PageWriter(std::shared_ptr<const Report> report, std::unique_ptr<PageSink> sink)
    : report_(std::move(report)), sink_(std::move(sink)) {}

PageWriter::~PageWriter() {
  // Only a writer whose finish() has not run aborts its sink.
  if (!finished_ && sink_) sink_->abort();
}

void PageWriter::step() {
  if (atEnd()) return;
  // newPage comes before every page but the first, so page n lands on the sink's sheet n.
  if (next_ > 0) sink_->newPage();
  report_->paintPage(sink_->painter(), next_);
  ++next_;
}

void PageWriter::finish() {
  while (!atEnd()) step();
  // Set before the sink finishes, so the destructor never aborts a sink whose finish has begun.
  finished_ = true;
  sink_->finish();
}

void writePdf(std::shared_ptr<const Report> report, const QString& path) {
  PageWriter w(report, pdfFile(path, report->pageLayout(), report->title()));
  w.finish();
}

void print(std::shared_ptr<const Report> report, const QString& printer) {
  PageWriter w(report, printerJob(printer, report->pageLayout(), report->title()));
  w.finish();
}

}  // namespace report
