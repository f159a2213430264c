#include "reportengine/ReportLayout.h"

#include "reportengine/BarChart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace report {
namespace {

// Where a text is cut and where a line breaks is decided once, on a reference
// device of print resolution with unhinted font metrics, never on the device
// that draws: the preview's screen image, a printer of any resolution and a
// PDF then all show a value cut at the same letter. Laid out on each device,
// the preview cut "Instrum…" where the print showed "Instrume…".
namespace printtext {

constexpr double kDpi = 1200;
constexpr double kPerMm = kDpi / 25.4;

QPaintDevice* reference() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return image;
  }();
  return &device;
}

QFont font(const QString& family, double points, bool bold) {
  QFont f(family);
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// One line of `text` in `widthMm`, ending in "…" (whole letters only) when it does not fit.
QString cut(const QFont& f, const QString& text, double widthMm) {
  return QFontMetricsF(f, reference()).elidedText(text, Qt::ElideRight, widthMm * kPerMm);
}

// Draws one text as it was laid out, at `mm` on the sheet: the painter is
// scaled so that the font has the reference's size in pixels, so that every
// letter stands where the layout put it, whatever the device's resolution.
void draw(QPainter& p, const QRectF& mm, const QFont& f, int flags, const QString& text) {
  const double scale = p.device()->logicalDpiY() / kDpi;
  QFont atReference(f);
  atReference.setPointSizeF(f.pointSizeF() / scale);
  p.save();
  p.scale(scale, scale);
  p.setFont(atReference);
  p.drawText(QRectF(mm.x() * kPerMm, mm.y() * kPerMm, mm.width() * kPerMm, mm.height() * kPerMm),
             flags | Qt::TextDontClip, text);
  p.restore();
}

}  // namespace printtext

// Draws in mm on a device of any resolution; text always as plain text.
class Canvas {
 public:
  explicit Canvas(QPainter& p) : p_(p), perMm_(p.device()->logicalDpiX() / 25.4) {}

  QRectF rect(double x, double y, double w, double h) const {
    return QRectF(x * perMm_, y * perMm_, w * perMm_, h * perMm_);
  }
  QFont font(const Template& t, double scale = 1, bool bold = false) const {
    return printtext::font(t.fontFamily, t.fontSize * scale, bold);
  }
  // One line, cut with "…" when it does not fit.
  void line(const QFont& f, double x, double y, double w, double h, const QString& s,
            Qt::Alignment align = Qt::AlignLeft) {
    printtext::draw(p_, QRectF(x, y, w, h), f, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                    printtext::cut(f, s, w));
  }
  double perMm() const { return perMm_; }
  QPainter& painter() { return p_; }
  void rule(double x, double y, double w) {
    p_.setPen(QPen(Qt::black, 0.2 * perMm_));
    p_.drawLine(QPointF(x * perMm_, y * perMm_), QPointF((x + w) * perMm_, y * perMm_));
  }

 private:
  QPainter& p_;
  double perMm_;
};

void paintTitle(Canvas& c, const Template& t, const QRectF& content, const QString& right) {
  if (t.title.isEmpty()) return;
  const double h = t.titleMm() - 3;
  c.line(c.font(t, 1.5, true), content.left(), content.top(), content.width(), h, t.title);
  if (!right.isEmpty()) c.line(c.font(t), content.left(), content.top(), content.width(), h, right, Qt::AlignRight);
  c.rule(content.left(), content.top() + h + 1, content.width());
}

void paintPageNumber(Canvas& c, const Template& t, const QRectF& content, int page, int pages) {
  c.line(c.font(t), content.left(), content.bottom() - t.lineMm(), content.width(), t.lineMm(),
         QStringLiteral("Pagina %1 van %2").arg(page + 1).arg(pages), Qt::AlignHCenter);
}

// A card's lines are laid out once, in mm, on the reference device, so that
// the preview, the printer and the PDF break a text into the same lines.
class CardText {
 public:
  CardText(const Template& t, bool bold) : font_(printtext::font(t.fontFamily, t.fontSize, bold)) {}
  const QFont& font() const { return font_; }

  // One line, cut with "…" when it does not fit.
  QString line(const QString& text, double widthMm) const { return printtext::cut(font_, text, widthMm); }
  // The whole text, wrapped at words (within a word when one is wider than
  // the box); each line break of the text starts a new line.
  QStringList wrapped(const QString& text, double widthMm) const {
    QStringList lines;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
      QTextLayout layout(paragraph, font_, printtext::reference());
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      bool any = false;
      for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(widthMm * printtext::kPerMm);
        QString part = paragraph.mid(l.textStart(), l.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines << part;
        any = true;
      }
      layout.endLayout();
      if (!any) lines << QString();
    }
    return lines;
  }

 private:
  QFont font_;
};

// A card: each field where the template puts it. A field of several lines
// grows to hold its whole text, and the fields under it move down by as
// much; what no longer fits on the page goes on over a next page, under the
// title again, so that nothing of a value is lost.
class CardLayout : public Layout {
 public:
  CardLayout(const Template& t, const RowSet& rows) : t_(t), rows_(rows), label_(t, true), value_(t, false) {}

  int pageCount() const override {
    int pages = 0;
    for (int r = 0; r < rows_.size(); ++r) pages += static_cast<int>(planOf(r).size());
    return pages;
  }

  void paint(QPainter& painter, int page) const override {
    if (page < 0) return;
    for (int r = 0; r < rows_.size(); ++r) {
      const Plan& plan = planOf(r);
      if (page < static_cast<int>(plan.size())) return paintPage(painter, plan[page]);
      page -= static_cast<int>(plan.size());
    }
  }

 private:
  struct TextRun {
    bool bold = false;
    double x = 0, y = 0, width = 0;  // mm; y from the top of the area under the title
    QString text;
  };
  using Page = std::vector<TextRun>;
  using Plan = std::vector<Page>;

  const Plan& planOf(int row) const {
    if (plans_.size() <= static_cast<size_t>(row)) plans_.resize(row + 1);
    auto& plan = plans_[row];
    if (!plan) plan = layOut(row);
    return *plan;
  }

  Plan layOut(int row) const {
    const double line = t_.lineMm();
    const double room = t_.contentMm().height() - t_.titleMm();
    struct Placed {
      double top;  // the designed top of its field
      double y;    // where it goes, grown fields above it counted
      TextRun run;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<double, double>> growth;  // (bottom as designed, mm grown)
    for (const CardField& f : t_.fields) {
      double valueX = f.x, valueW = f.width;
      const bool labelled = !f.label.isEmpty();
      if (labelled) {
        valueX += t_.labelWidth;
        valueW -= t_.labelWidth;
      }
      const QString text = valueText(rows_, row, f.columns, f.format, f.map);
      const QStringList lines = f.lines > 1 ? value_.wrapped(text, valueW) : QStringList{value_.line(text, valueW)};
      if (lines.size() > f.lines) growth.emplace_back(f.y + f.lines * line, (lines.size() - f.lines) * line);
      if (labelled) placed.push_back({f.y, f.y, {true, f.x, 0, t_.labelWidth, label_.line(f.label, t_.labelWidth)}});
      for (int i = 0; i < lines.size(); ++i)
        placed.push_back({f.y, f.y + i * line, {false, valueX, 0, valueW, lines[i]}});
    }
    // A field moves down by what every field wholly above it grew.
    for (Placed& p : placed)
      for (const auto& [bottom, grown] : growth)
        if (bottom <= p.top + 0.01) p.y += grown;
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
    // Onto pages: a line that would cross the foot of a page starts the next one.
    Plan plan(1);
    double offset = 0;
    for (Placed& p : placed) {
      double y = p.y + offset;
      int page = static_cast<int>(std::floor((y + 0.01) / room));
      if (y + line > (page + 1) * room + 0.01) {
        offset += (page + 1) * room - y;
        y = (page + 1) * room;
        ++page;
      }
      while (static_cast<int>(plan.size()) <= page) plan.emplace_back();
      p.run.y = y - page * room;
      plan[page].push_back(p.run);
    }
    return plan;
  }

  void paintPage(QPainter& painter, const Page& page) const {
    Canvas c(painter);
    const QRectF content = t_.contentMm();
    paintTitle(c, t_, content, QString());
    const double top = content.top() + t_.titleMm();
    for (const TextRun& p : page)
      printtext::draw(painter, QRectF(content.left() + p.x, top + p.y, p.width, t_.lineMm()),
                      p.bold ? label_.font() : value_.font(),
                      static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, p.text);
  }

  const Template& t_;
  const RowSet& rows_;
  CardText label_, value_;
  mutable std::vector<std::optional<Plan>> plans_;
};

class ListLayout : public Layout {
 public:
  ListLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt)
      : t_(t), rows_(rows), printedAt_(QLocale().toString(printedAt.date(), QLocale::ShortFormat)) {
    const QRectF content = t_.contentMm();
    const double room = content.height() - t_.titleMm() - 2.5 * t_.lineMm();
    perPage_ = std::max(1, static_cast<int>(std::floor(room / t_.lineMm())));
    // Each column's text keeps half the gap from its neighbours' (the page's
    // edges need none), so that a right-aligned value never runs into the
    // left-aligned one beside it.
    double x = content.left();
    const size_t n = t_.listColumns.size();
    for (size_t i = 0; i < n; ++i) {
      const double w = t_.listColumns[i].width;
      const double before = i == 0 ? 0 : kColumnGapMm / 2, after = i + 1 == n ? 0 : kColumnGapMm / 2;
      cellLeft_.push_back(x + before);
      cellWidth_.push_back(std::max(0.0, w - before - after));
      x += w;
    }
  }
  // Every row a line, and the closing line with the number of rows.
  int lineCount() const { return rows_.size() + (t_.total.isEmpty() ? 0 : 1); }
  int pageCount() const override { return std::max(1, (lineCount() + perPage_ - 1) / perPage_); }

  void paint(QPainter& painter, int page) const override {
    if (page < 0 || page >= pageCount()) return;
    Canvas c(painter);
    const QRectF content = t_.contentMm();
    const double line = t_.lineMm();
    paintTitle(c, t_, content, printedAt_);
    double y = content.top() + t_.titleMm();
    const QFont heading = c.font(t_, 1, true), value = c.font(t_);
    for (size_t i = 0; i < t_.listColumns.size(); ++i) {
      const ListColumn& col = t_.listColumns[i];
      c.line(heading, cellLeft_[i], y, cellWidth_[i], line, col.heading, alignOf(col.align));
    }
    y += line;
    c.rule(content.left(), y, content.width());
    const int first = page * perPage_, last = std::min(rows_.size(), first + perPage_);
    for (int r = first; r < last; ++r) {
      for (size_t i = 0; i < t_.listColumns.size(); ++i) {
        const ListColumn& col = t_.listColumns[i];
        c.line(value, cellLeft_[i], y, cellWidth_[i], line, valueText(rows_, r, col.columns, col.format, col.map),
               alignOf(col.align));
      }
      y += line;
    }
    const int totalLine = rows_.size();
    if (!t_.total.isEmpty() && totalLine >= first && totalLine < first + perPage_) {
      c.rule(content.left(), y + 0.5, content.width());
      c.line(heading, content.left(), y + 1, content.width(), line,
             QStringLiteral("%1 %2").arg(t_.total).arg(rows_.size()));
    }
    paintPageNumber(c, t_, content, page, pageCount());
  }

 private:
  static constexpr double kColumnGapMm = 1.6;  // between the texts of two columns
  static Qt::Alignment alignOf(Align a) {
    switch (a) {
      case Align::Right: return Qt::AlignRight;
      case Align::Center: return Qt::AlignHCenter;
      case Align::Left: break;
    }
    return Qt::AlignLeft;
  }
  const Template& t_;
  const RowSet& rows_;
  QString printedAt_;
  int perPage_ = 1;
  std::vector<double> cellLeft_, cellWidth_;  // mm: where each column's text goes
};

// A chart: the bars on the first page under the title, then a table with a
// line "label count" per bar and the total, over as many pages as it needs.
class ChartLayout : public Layout {
 public:
  ChartLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt)
      : t_(t), rows_(rows), printedAt_(QLocale().toString(printedAt.date(), QLocale::ShortFormat)) {
    const double room = t_.contentMm().height() - t_.titleMm() - 2 * t_.lineMm();
    perPage_ = std::max(1, static_cast<int>(std::floor(room / t_.lineMm())));
    firstPage_ = std::max(0, static_cast<int>(std::floor((room - t_.chartHeight - t_.lineMm()) / t_.lineMm())));
  }
  int lineCount() const { return rows_.size() + 1; }  // the groups and the total
  int pageCount() const override {
    const int rest = std::max(0, lineCount() - firstPage_);
    return 1 + (rest + perPage_ - 1) / perPage_;
  }

  void paint(QPainter& painter, int page) const override {
    if (page < 0 || page >= pageCount()) return;
    Canvas c(painter);
    const QRectF content = t_.contentMm();
    const double line = t_.lineMm();
    paintTitle(c, t_, content, printedAt_);
    double y = content.top() + t_.titleMm();
    int first = 0, count = firstPage_;
    if (page == 0) {
      BarChartData data;
      for (int r = 0; r < rows_.size(); ++r) {
        data.labels << label(r);
        data.counts << rows_.value(r, QStringLiteral("count")).toLongLong();
      }
      data.fontFamily = t_.fontFamily;
      data.fontSize = t_.fontSize;
      paintBarChart(painter, c.rect(content.left(), y, content.width(), t_.chartHeight), data);
      y += t_.chartHeight + line;
    } else {
      first = firstPage_ + (page - 1) * perPage_;
      count = perPage_;
    }
    // The table: labels on the left, counts right-aligned beside them.
    const double countWidth = 30, labelWidth = std::min(120.0, content.width() - countWidth);
    const QFont value = c.font(t_), bold = c.font(t_, 1, true);
    qint64 total = 0;
    for (int r = 0; r < rows_.size(); ++r) total += rows_.value(r, QStringLiteral("count")).toLongLong();
    for (int i = first; i < std::min(lineCount(), first + count); ++i) {
      const bool isTotal = i == rows_.size();
      const QString text = isTotal ? QStringLiteral("Totaal") : label(i);
      const qint64 n = isTotal ? total : rows_.value(i, QStringLiteral("count")).toLongLong();
      if (isTotal) c.rule(content.left(), y + 0.5, labelWidth + countWidth);
      c.line(isTotal ? bold : value, content.left(), y + (isTotal ? 1 : 0), labelWidth, line, text);
      c.line(isTotal ? bold : value, content.left() + labelWidth, y + (isTotal ? 1 : 0), countWidth, line,
             QString::number(n), Qt::AlignRight);
      y += line;
    }
    paintPageNumber(c, t_, content, page, pageCount());
  }

 private:
  // A group's label: its value, or the name the template gives that value.
  QString label(int row) const {
    return valueText(rows_, row, {QStringLiteral("label")}, t_.chartMap.isEmpty() ? Format::Text : Format::Map,
                     t_.chartMap);
  }
  const Template& t_;
  const RowSet& rows_;
  QString printedAt_;
  int perPage_ = 1;
  int firstPage_ = 0;  // table lines under the chart
};

}  // namespace

std::unique_ptr<Layout> makeLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt) {
  switch (t.kind) {
    case Kind::Card: return std::make_unique<CardLayout>(t, rows);
    case Kind::List: return std::make_unique<ListLayout>(t, rows, printedAt);
    case Kind::Chart: return std::make_unique<ChartLayout>(t, rows, printedAt);
  }
  return nullptr;
}

}  // namespace report
