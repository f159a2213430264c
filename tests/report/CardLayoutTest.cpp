// The track card's comment as it comes out on the screen, on paper and in a
// PDF: the whole text, in the same lines on every device, the card going on
// over a next page when the text is longer than the page.
#include "TestSupport.h"

#include "reportengine/ReportRun.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextItem>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace {

// A sheet that keeps what is written on it: each run of text with where it went.
class TextSheet : public QPaintDevice {
 public:
  TextSheet(const QSizeF& mm, double dpi) : mm_(mm), dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return &engine_; }

  // The lines of text, top to bottom, each at its height in mm (runs on
  // one height joined left to right).
  std::vector<std::pair<double, QString>> lines() const {
    auto texts = engine_.texts;
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
    std::vector<std::pair<double, QString>> out;
    std::map<double, QString> row;
    double rowY = 0;
    auto flush = [&] {
      QString line;
      for (const auto& [x, text] : row) line += text;
      if (!row.empty()) out.emplace_back(rowY, line);
      row.clear();
    };
    for (const auto& [at, text] : texts) {
      const double y = at.y() / perMm();
      if (row.empty() || y - rowY > 1.0) {
        flush();
        rowY = y;
      }
      row[at.x()] += text;
    }
    flush();
    return out;
  }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return qRound(mm_.width() * perMm());
      case PdmHeight: return qRound(mm_.height() * perMm());
      case PdmWidthMM: return qRound(mm_.width());
      case PdmHeightMM: return qRound(mm_.height());
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return qRound(dpi_);
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Where a text goes on the sheet: through the painter's transform, as any device places it.
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & QPaintEngine::DirtyTransform) transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      texts.emplace_back(transform.map(p), item.text());
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<std::pair<QPointF, QString>> texts;
    QTransform transform;
  };
  double perMm() const { return dpi_ / 25.4; }
  QSizeF mm_;
  double dpi_;
  mutable Engine engine_;
};

QString words(int from, int to) {
  QStringList w;
  for (int i = from; i <= to; ++i) w << QStringLiteral("woord%1").arg(i);
  return w.join(QLatin1Char(' '));
}

class CardLayout : public ::testing::Test {
 protected:
  void SetUp() override { installTemplate(inst, QStringLiteral("quarnel-track.rpt")); }

  std::shared_ptr<const report::Report> card(const QString& comment) {
    Database db = inst.open("quarnel.mdb");
    const qint64 id = db.insert("Audio", {{"Artiest", "ABBA"}, {"Titel", "Waterloo"}, {"Comment", comment},
                                          {"path", "/muziek/abba/waterloo.wav"}});
    const report::Prepared p =
        report::prepare({"quarnel-track.rpt", inst.dbFolder() + "/quarnel.mdb", Query{"Audio", "id = ?", {id}, {}}});
    EXPECT_FALSE(p.failure) << p.detail.toStdString();
    return p.report;
  }
  // Every page of the card as a sheet of the given resolution writes it.
  std::vector<std::vector<std::pair<double, QString>>> sheets(const report::Report& r, double dpi) {
    std::vector<std::vector<std::pair<double, QString>>> out;
    for (int page = 0; page < r.pageCount(); ++page) {
      TextSheet sheet(r.layoutTemplate().pageMm(), dpi);
      QPainter painter(&sheet);
      r.paintPage(painter, page);
      painter.end();
      out.push_back(sheet.lines());
    }
    return out;
  }
  // The comment's lines: what stands right of the label "Commentaar" and under it,
  // up to the label "Bestand".
  static QStringList commentLines(const std::vector<std::vector<std::pair<double, QString>>>& pages) {
    QStringList out;
    bool in = false;
    for (const auto& page : pages)
      for (const auto& [y, line] : page) {
        if (line.startsWith("Bestand")) in = false;
        if (line.startsWith("Commentaar")) {
          in = true;
          out << line.mid(QStringLiteral("Commentaar").size());
        } else if (in && line != "Trackkaart") {
          out << line;
        }
      }
    return out;
  }

  TempInstall inst;
  PrinterSeam printers{"Kantoor"};
};

struct CommentCase {
  const char* name;
  QString comment;
  int pages;
};
void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

class Comments : public CardLayout, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(Comments, ComeOutWholeInTheSameLinesOnEveryDevice) {
  const CommentCase& c = GetParam();
  const auto r = card(c.comment);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pageCount(), c.pages);
  const auto screen = sheets(*r, 96);     // the preview
  const auto paper = sheets(*r, 1200);    // a printer, a PDF
  ASSERT_EQ(screen.size(), paper.size());
  for (size_t page = 0; page < screen.size(); ++page) {
    ASSERT_EQ(screen[page].size(), paper[page].size()) << "page " << page;
    for (size_t i = 0; i < screen[page].size(); ++i) {
      EXPECT_EQ(screen[page][i].second, paper[page][i].second) << "page " << page << " line " << i;
      EXPECT_NEAR(screen[page][i].first, paper[page][i].first, 1.0) << "page " << page << " line " << i;
    }
  }
  // The whole comment, every word in its order, and the file still under it.
  const QStringList lines = commentLines(paper);
  const auto letters = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
  EXPECT_EQ(letters(lines.join(QString())), letters(c.comment)) << lines.join("|").toStdString();
  bool fileShown = false;
  for (const auto& page : paper)
    for (const auto& [y, line] : page) fileShown |= line.startsWith("Bestand") && line.contains("waterloo.wav");
  EXPECT_TRUE(fileShown);
  // No line runs into the next: each a line's height below the one before.
  for (const auto& page : paper)
    for (size_t i = 1; i < page.size(); ++i) EXPECT_GE(page[i].first - page[i - 1].first, 4.0) << page[i].second.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Comments,
    ::testing::Values(CommentCase{"Short", "Eerste regel & meer", 1},
                      CommentCase{"FiveLines", words(1, 40), 1},
                      CommentCase{"LineBreaksKept", "Intro: piano\nEinde: fade\n\nLet op de stilte", 1},
                      CommentCase{"LongerThanThePage", words(1, 400), 3},
                      CommentCase{"OneLongWord", QString(300, QLatin1Char('x')), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardLayout, ThePdfHoldsTheWholeComment) {
  const QString comment = words(1, 400);
  const auto r = card(comment);
  ASSERT_TRUE(r);
  const QString pdf = inst.path("kaart.pdf");
  report::writePdf(r, pdf);
  EXPECT_EQ(pdfPages(pdf), 3);
  const QString text = pdfText(pdf);
  int at = 0;
  for (int i = 1; i <= 400; ++i) {
    const QRegularExpression word(QStringLiteral("\\bwoord%1\\b").arg(i));
    const auto m = word.match(text, at);
    ASSERT_TRUE(m.hasMatch()) << "woord" << i;
    at = static_cast<int>(m.capturedEnd());
  }
  EXPECT_TRUE(text.contains("waterloo.wav"));
}

}  // namespace
