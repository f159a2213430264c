// The compact and the full list as the preview shows them and as printers of
// different resolutions print them: the same text in every cell, cut at the
// same letter everywhere, "Instrumentaal" whole in the Genre column, and a
// Titel column in the full list that holds clearly more than it did. The
// columns are read from the template files, the text of a print from its PDF
// (pdftotext), and the preview is compared with the print where their ink
// ends in each cell, both seen at the preview's screen resolution.
#include "PrintFixture.h"

#include "reportengine/ReportWindow.h"
#include "reports/PrintWindow.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <optional>

namespace {

const QString kEllipsis = QString(QChar(0x2026));
const QString kGenre = QStringLiteral("Instrumentaal");
const QString kLongTitle =
    QStringLiteral("Een titel die veel te lang is om ooit in een kolom te passen, zelfs niet in de brede lijst");
const QString kLongArtist = QStringLiteral("HET GROOT ORKEST VAN DE LAGE LANDEN MET ZIJN ZANGERS EN ZANGERESSEN");
const QString kLongGenre = QStringLiteral("Instrumentaal met strijkers, blazers en koor");
const QString kLongTempo = QStringLiteral("Eerst traag, daarna zeer snel");
// The full list's Titel column as it was: 34.5 mm wide at 6 pt.
constexpr double kTitelMmBefore = 34.5;
// Between the texts of two columns (0.8 mm on each side of a column's width).
constexpr double kGapMm = 1.6;

struct TemplateColumn {
  QString heading;
  double left = 0, right = 0;  // mm from the page's left edge
};

struct ListGeometry {
  QSizeF pageMm;
  QString fontFamily;
  double fontSize = 0;
  std::vector<TemplateColumn> columns;
  int column(const QString& heading) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].heading == heading) return static_cast<int>(i);
    return -1;
  }
};

ListGeometry geometryOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QJsonObject t = QJsonDocument::fromJson(f.readAll()).object();
  ListGeometry g;
  const QJsonObject page = t.value("page").toObject();
  const bool landscape = page.value("orientation").toString() == "landscape";
  g.pageMm = landscape ? QSizeF(297, 210) : QSizeF(210, 297);  // both lists are on A4
  g.fontFamily = t.value("font").toObject().value("family").toString();
  g.fontSize = t.value("font").toObject().value("size").toDouble();
  double x = page.value("margins").toObject().value("left").toDouble();
  for (const QJsonValue& c : t.value("columns").toArray()) {
    const double w = c.toObject().value("width").toDouble();
    g.columns.push_back({c.toObject().value("heading").toString(), x, x + w});
    x += w;
  }
  return g;
}

// How many letters of `text` a column's text room holds before "…", with the
// font's own advances at a resolution of print (no hinting).
int lettersThatFit(const QString& family, double points, const QString& text, double roomMm) {
  QImage device(1, 1, QImage::Format_ARGB32);
  device.setDotsPerMeterX(2400 * 10000 / 254);
  device.setDotsPerMeterY(2400 * 10000 / 254);
  QFont font(family);
  font.setPointSizeF(points);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF m(font, &device);
  const double room = roomMm * 2400 / 25.4;
  int n = 0;
  while (n < text.size() && m.horizontalAdvance(text.left(n + 1) + kEllipsis) <= room) ++n;
  return n;
}

// One job as a printer of the given resolution prints it, into a PDF file.
class PrinterOfResolution : public report::PageSink {
 public:
  PrinterOfResolution(const QString& path, int dpi, const QPageLayout& layout) : printer_(QPrinter::HighResolution) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
    printer_.setResolution(dpi);
    printer_.setFullPage(true);
    printer_.setPageLayout(layout);
  }

 protected:
  QPagedPaintDevice* device() override { return &printer_; }
  void commit() override {}
  void discard() override {}

 private:
  QPrinter printer_;
};

// Page 1 of a PDF as pixels, at the preview's 96 dpi.
QImage rasterOf(const QString& pdf, const QString& folder) {
  const QString stem = folder + "/page";
  QProcess p;
  p.start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QImage(stem + ".png");
}

// Where the ink of a box (mm) ends on the right, in mm; none when the box is
// blank. The last column of pixels with ink counts by how dark it is, so
// that two renderers that smooth a letter's edge differently still agree.
std::optional<double> inkRight(const QImage& page, const QSizeF& pageMm, const QRectF& boxMm) {
  const double perMm = page.width() / pageMm.width();
  const int top = static_cast<int>(boxMm.top() * perMm), bottom = static_cast<int>(boxMm.bottom() * perMm);
  const int left = static_cast<int>(boxMm.left() * perMm), right = static_cast<int>(boxMm.right() * perMm);
  for (int x = std::min(right, page.width() - 1); x >= std::max(left, 0); --x) {
    int darkest = 255;
    for (int y = std::max(top, 0); y <= std::min(bottom, page.height() - 1); ++y)
      darkest = std::min(darkest, qGray(page.pixel(x, y)));
    if (darkest < 250) return (x + (255 - darkest) / 255.0) / perMm;
  }
  return std::nullopt;
}

struct ListCase {
  const char* name;
  const char* option;
  const char* file;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// A cell of page 1 as printed: the words in a column's box on the line that
// holds the word `lineWord`.
struct Cell {
  QString text;
  QRectF box;  // mm: the column across, the line's words down
};
std::optional<Cell> cellOf(const QVector<PdfWord>& words, const ListGeometry& g, const QString& lineWord, int column) {
  double top = -1;
  for (const PdfWord& w : words)
    if (w.page == 1 && w.text == lineWord) top = w.top;
  if (top < 0) return std::nullopt;
  const TemplateColumn& c = g.columns[size_t(column)];
  std::vector<PdfWord> in;
  for (const PdfWord& w : words)
    if (w.page == 1 && std::abs(w.top - top) < 0.5 && w.left >= c.left - 0.05 && w.left < c.right) in.push_back(w);
  std::sort(in.begin(), in.end(), [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
  QStringList parts;
  double bottom = top + 1;
  for (const PdfWord& w : in) {
    parts << w.text;
    bottom = std::max(bottom, w.bottom);
  }
  return Cell{parts.join(' '), QRectF(c.left, top, c.right - c.left, bottom - top)};
}

class PrintedListDevices : public PrintFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PrintedListDevices, EveryCellAsOnePageOnPreviewAndPrinters) {
  const ListCase& c = GetParam();
  addTrack("ORDINAIR", "GEWOON", Row{{"Genre", kGenre}, {"Taal", "Nederlands"}, {"Tempo", "Snel"}});
  Row longOnes{{"Taal", "Engels"}, {"Genre", kLongGenre}, {"Tempo", kLongTempo}, {"Componist", "Lang"}};
  addTrack(kLongArtist, kLongTitle, longOnes);
  openList();
  PrintWindow* w = openPrint();
  ASSERT_NE(w, nullptr);
  choose(w, c.option);
  print(w);
  ASSERT_EQ(previews().size(), 1);
  auto* preview = qobject_cast<report::ReportWindow*>(previews()[0]);
  ASSERT_NE(preview, nullptr);
  const QImage shown = preview->findChild<QLabel*>("pagView")->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());

  // The same report through the preview's printer (the seam writes at 300 dpi)
  // and through printers of 300 and 600 dpi.
  QTemporaryDir out;
  QStringList pdfs{printPreviewFile(preview)};
  ASSERT_FALSE(pdfs[0].isEmpty());
  for (int dpi : {300, 600}) {
    const QString path = out.path() + QStringLiteral("/%1dpi.pdf").arg(dpi);
    report::PageWriter job(preview->report(),
                           std::make_unique<PrinterOfResolution>(path, dpi, preview->report()->pageLayout()));
    job.finish();
    pdfs << path;
  }

  const ListGeometry g = geometryOf(install_->path(QStringLiteral("rep/") + c.file));
  std::vector<QVector<PdfWord>> printed;
  for (const QString& pdf : pdfs) printed.push_back(pdfWords(pdf));

  // The checked cells: the ordinary genre, and each value too long for its column.
  struct Checked {
    QString line, heading, value;
  };
  std::vector<Checked> checked{{"ORDINAIR", "Genre", kGenre}};
  for (const auto& [heading, value] : std::vector<std::pair<QString, QString>>{
           {"Artiest", kLongArtist}, {"Titel", kLongTitle}, {"Genre", kLongGenre}, {"Tempo", kLongTempo}})
    checked.push_back({"HET", heading, value});

  const QImage paper = rasterOf(pdfs[0], out.path());
  ASSERT_FALSE(paper.isNull());
  for (const Checked& k : checked) {
    SCOPED_TRACE(k.heading.toStdString());
    const int column = g.column(k.heading);
    ASSERT_GE(column, 0);
    std::vector<Cell> cells;
    for (const auto& words : printed) {
      const auto cell = cellOf(words, g, k.line, column);
      ASSERT_TRUE(cell.has_value());
      cells.push_back(*cell);
    }
    // Every printer prints the same text, whatever its resolution.
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i].text, cells[0].text) << pdfs[i].toStdString();
    const QString text = cells[0].text;
    if (k.value == kGenre) {
      EXPECT_EQ(text, kGenre);
    } else {
      ASSERT_TRUE(text.endsWith(kEllipsis)) << text.toStdString();
      EXPECT_TRUE(k.value.startsWith(text.chopped(1))) << text.toStdString();
    }
    // The preview shows that same text: its ink ends where the print's does
    // (a letter more or less would move it by 0.59 mm or more, an "i" at 6 pt).
    const auto onPaper = inkRight(paper, g.pageMm, cells[0].box);
    const auto onScreen = inkRight(shown, g.pageMm, cells[0].box);
    ASSERT_TRUE(onPaper.has_value());
    ASSERT_TRUE(onScreen.has_value());
    EXPECT_NEAR(*onScreen, *onPaper, 0.25) << "print: " << text.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, PrintedListDevices,
                         ::testing::Values(ListCase{"Compact", "optComp", "quarnel-alg.rpt"},
                                           ListCase{"Full", "optFull", "quarnel-all.rpt"}),
                         [](const auto& info) { return std::string(info.param.name); });

using FullList = PrintFixture;

TEST_F(FullList, TitelHoldsClearlyMoreLettersThanBefore) {
  addTrack(kLongArtist, kLongTitle);
  openList();
  PrintWindow* w = openPrint();
  ASSERT_NE(w, nullptr);
  choose(w, "optFull");
  print(w);
  ASSERT_EQ(previews().size(), 1);
  const QString pdf = printPreviewFile(previews()[0]);
  ASSERT_FALSE(pdf.isEmpty());

  const ListGeometry g = geometryOf(install_->path(QStringLiteral("rep/quarnel-all.rpt")));
  const int titel = g.column("Titel");
  ASSERT_GE(titel, 0);
  const auto cell = cellOf(pdfWords(pdf), g, "HET", titel);
  ASSERT_TRUE(cell.has_value());
  ASSERT_TRUE(cell->text.endsWith(kEllipsis)) << cell->text.toStdString();
  const int shown = static_cast<int>(cell->text.size()) - 1;

  const double now = g.columns[size_t(titel)].right - g.columns[size_t(titel)].left;
  const int before = lettersThatFit(g.fontFamily, g.fontSize, kLongTitle, kTitelMmBefore - kGapMm);
  const int expected = lettersThatFit(g.fontFamily, g.fontSize, kLongTitle, now - kGapMm);
  std::cout << "Titel: " << before << " letters in " << kTitelMmBefore << " mm before, " << shown << " printed in "
            << now << " mm now\n";
  EXPECT_NEAR(shown, expected, 1);
  EXPECT_GE(shown, before + before / 5);
}

}  // namespace
