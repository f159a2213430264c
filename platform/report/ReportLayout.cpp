/*
 * Lays out report pages in millimetres and paints them on any QPainter: either a card for each
 * row, or a list with as many rows per page as fit. makeLayout picks the layout from the
 * template's kind. Both layouts hold references to the template and the row set, which must
 * outlive them. Canvas turns millimetres into device pixels from the device's horizontal logical
 * DPI. It draws elided lines, wrapped blocks clipped to their box, and thin rules.
 */
#include "platform/report/ReportLayout.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Draws in mm on a device of any resolution; text always as plain text.
class Canvas {
 public:
  // perMm_ is fixed here, so a Canvas fits only the painter's current device; at 96 dpi it is
  // about 3.78 px per mm.
  explicit Canvas(QPainter& p) : p_(p), perMm_(p.device()->logicalDpiX() / 25.4) {}

  QRectF rect(double x, double y, double w, double h) const {
    return QRectF(x * perMm_, y * perMm_, w * perMm_, h * perMm_);
  }
  QFont font(const Template& t, double scale = 1, bool bold = false) const {
    QFont f(t.fontFamily);
    f.setPointSizeF(t.fontSize * scale);
    f.setBold(bold);
    return f;
  }
  // One line, cut with "…" when it does not fit.
  void line(const QFont& f, double x, double y, double w, double h, const QString& s,
            Qt::Alignment align = Qt::AlignLeft) {
    p_.setFont(f);
    const QRectF r = rect(x, y, w, h);
    // The text is elided with the device's own metrics, so the cut matches the text as drawn at
    // that resolution.
    const QString shown = QFontMetricsF(f, p_.device()).elidedText(s, Qt::ElideRight, r.width());
    p_.drawText(r, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
  }
  // Several lines, wrapped at words; what does not fit is cut off.
  void block(const QFont& f, double x, double y, double w, double h, const QString& s) {
    p_.setFont(f);
    const QRectF r = rect(x, y, w, h);
    // save and restore keep the clip from reaching later drawing on the same painter.
    p_.save();
    p_.setClipRect(r);
    p_.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s);
    p_.restore();
  }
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
  // Of titleMm, 3 mm is kept below the text box: the rule goes 1 mm under it, and the rest is a
  // gap before the content.
  const double h = t.titleMm() - 3;
  c.line(c.font(t, 1.5, true), content.left(), content.top(), content.width(), h, t.title);
  if (!right.isEmpty()) c.line(c.font(t), content.left(), content.top(), content.width(), h, right, Qt::AlignRight);
  c.rule(content.left(), content.top() + h + 1, content.width());
}

class CardLayout : public Layout {
 public:
  CardLayout(const Template& t, const RowSet& rows) : t_(t), rows_(rows) {}
  // One page per row, so an empty row set gives no pages.
  int pageCount() const override { return rows_.size(); }

  void paint(QPainter& painter, int page) const override {
    if (page < 0 || page >= rows_.size()) return;
    Canvas c(painter);
    const QRectF content = t_.contentMm();
    paintTitle(c, t_, content, QString());
    const double top = content.top() + t_.titleMm();
    const QFont label = c.font(t_, 1, true), value = c.font(t_);
    for (const CardField& f : t_.fields) {
      const double x = content.left() + f.x, y = top + f.y, h = f.lines * t_.lineMm();
      // A label takes labelWidth off the front and the value gets the rest: a 60 mm field with a
      // 25 mm label leaves 35 mm.
      double valueX = x, valueW = f.width;
      if (!f.label.isEmpty()) {
        c.line(label, x, y, t_.labelWidth, t_.lineMm(), f.label);
        valueX += t_.labelWidth;
        valueW -= t_.labelWidth;
      }
      const QString text = valueText(rows_, page, f.columns, f.format, f.map);
      // Only a field of more than one line wraps, in a box of lines times the line height.
      if (f.lines > 1) c.block(value, valueX, y, valueW, h, text);
      else c.line(value, valueX, y, valueW, t_.lineMm(), text);
    }
  }

 private:
  const Template& t_;
  const RowSet& rows_;
};

class ListLayout : public Layout {
 public:
  ListLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt)
      : t_(t), rows_(rows), printedAt_(QLocale().toString(printedAt.date(), QLocale::ShortFormat)) {
    const QRectF content = t_.contentMm();
    // Room is the content height less the title and 2.5 lines for the heading, the footer and a
    // gap. With 250 mm, a 15 mm title and 5 mm lines, 222.5 mm holds 44 rows. A negative room
    // still gives 1 row per page.
    const double room = content.height() - t_.titleMm() - 2.5 * t_.lineMm();
    perPage_ = std::max(1, static_cast<int>(std::floor(room / t_.lineMm())));
  }
  // Rounds up, so 45 rows at 44 per page make 2 pages, and no rows still make one page with its
  // heading.
  int pageCount() const override { return std::max(1, (rows_.size() + perPage_ - 1) / perPage_); }

  void paint(QPainter& painter, int page) const override {
    if (page < 0 || page >= pageCount()) return;
    Canvas c(painter);
    const QRectF content = t_.contentMm();
    const double line = t_.lineMm();
    paintTitle(c, t_, content, printedAt_);
    double y = content.top() + t_.titleMm();
    const QFont heading = c.font(t_, 1, true), value = c.font(t_);
    double x = content.left();
    for (const ListColumn& col : t_.listColumns) {
      // Each cell is drawn 1 mm narrower than its column, which leaves a gap before the next one.
      c.line(heading, x, y, col.width - 1, line, col.heading, alignOf(col.align));
      x += col.width;
    }
    y += line;
    c.rule(content.left(), y, content.width());
    // At 44 per page, page 1 covers rows 44 to 87, and the last page stops at the final row.
    const int first = page * perPage_, last = std::min(rows_.size(), first + perPage_);
    for (int r = first; r < last; ++r) {
      x = content.left();
      for (const ListColumn& col : t_.listColumns) {
        c.line(value, x, y, col.width - 1, line, valueText(rows_, r, col.columns, col.format, col.map),
               alignOf(col.align));
        x += col.width;
      }
      y += line;
    }
    c.line(value, content.left(), content.bottom() - line, content.width(), line,
           QStringLiteral("Pagina %1 van %2").arg(page + 1).arg(pageCount()), Qt::AlignHCenter);
  }

 private:
  static Qt::Alignment alignOf(Align a) {
    switch (a) {
      case Align::Right: return Qt::AlignRight;
      case Align::Center: return Qt::AlignHCenter;
      case Align::Left: break;
    }
    // An unmatched value also falls back to left alignment.
    return Qt::AlignLeft;
  }
  const Template& t_;
  const RowSet& rows_;
  QString printedAt_;
  int perPage_ = 1;
};

}  // namespace

std::unique_ptr<Layout> makeLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt) {
  switch (t.kind) {
    case Kind::Card: return std::make_unique<CardLayout>(t, rows);
    case Kind::List: return std::make_unique<ListLayout>(t, rows, printedAt);
  }
  // Only a kind outside the switch reaches this, and the caller then gets null.
  return nullptr;
}

}  // namespace report
