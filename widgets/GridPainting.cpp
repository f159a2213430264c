#include "widgets/GridPainting.h"

#include "core/ApplicationOwned.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCache>
#include <QDataStream>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

namespace gridpainting {
namespace {

// A cell's text laid out in one line, ready to draw.
struct Line {
  QList<QGlyphRun> runs;  // placed from (0, 0) within the cell's text width
  int height = 0;         // the height Qt centres the line by
};

// What the grid keeps of its painting from one paint, and one opening of the
// list, to the next; it lives as long as the application.
class Kept : public QObject {
 public:
  using QObject::QObject;
  // Laid-out lines by font, width, alignment and text: a few screens of texts.
  QCache<QString, Line> lines{4096};
  // A check box cell's picture by everything it depends on: a few sizes and states.
  QCache<QByteArray, QImage> checkCells{64};
  QFont font;
  QString fontKey;
  // A scroll bar's bands by everything its picture depends on.
  QCache<QByteArray, QVector<QImage>> bars{8};
};

// Qt's raster painting hands every fill or line of more than 95 spans (a
// span: a run of pixels on one pixel row) to its thread pool and waits until
// the pool's threads have done it. Handing over costs more than such a paint,
// and far more while other programs keep the processors busy (the playout
// program on the same machine). Of the grid, only the vertical scroll bar
// paints such shapes, being taller than that. The scroll bars' style (the
// application's, in an instance of its own) paints them in bands of at most
// 32 pixel rows, each into a picture of its own (the style sets clips of its
// own, so a clip on the painter would not hold) that is then put in its
// place: the same pixels, no span count above 32. The pictures are kept for
// the next paint of a scroll bar that shows the same, which spares the style's
// painting of its gradients too.
class BandedScrollBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    constexpr int kBand = 32;
    const QRect r = opt->rect;
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
    if (cc != CC_ScrollBar || !bar || p->transform().type() > QTransform::TxTranslate)
      return QProxyStyle::drawComplexControl(cc, opt, p, w);
    const qreal ratio = p->device()->devicePixelRatioF();
    QCache<QByteArray, QVector<QImage>>& kept = applicationOwned<Kept>().bars;
    const QByteArray key = barKey(*bar, ratio);
    const QVector<QImage>* bands = kept.object(key);
    if (!bands) {
      auto painted = std::make_unique<QVector<QImage>>();
      for (int at = 0; at < r.height(); at += kBand) {
        const QRect band(r.left(), r.top() + at, r.width(), qMin(kBand, r.height() - at));
        QImage picture((QSizeF(band.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter bp(&picture);
        bp.setFont(p->font());
        bp.setPen(p->pen());
        bp.setBrush(p->brush());
        bp.setRenderHints(p->renderHints());
        bp.setLayoutDirection(p->layoutDirection());
        bp.translate(-band.topLeft());
        QProxyStyle::drawComplexControl(cc, opt, &bp, w);
        bp.end();
        painted->append(picture);
      }
      bands = painted.get();
      kept.insert(key, painted.release());
    }
    for (int i = 0; i < bands->size(); ++i) p->drawImage(QPoint(r.left(), r.top() + i * kBand), bands->at(i));
  }

 private:
  // Everything of a scroll bar's option its picture depends on (not where it
  // stands: the bands are put in place).
  QByteArray barKey(const QStyleOptionSlider& o, qreal ratio) const {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << baseStyle()->name() << o.rect.size() << int(o.state) << int(o.direction) << o.palette.cacheKey()
        << int(o.subControls) << int(o.activeSubControls) << int(o.orientation) << o.minimum << o.maximum
        << o.sliderPosition << o.sliderValue << o.singleStep << o.pageStep << o.upsideDown << ratio;
    return key;
  }
};

// Qt's item painting lays out a cell's text five times over (for the places
// of check box, picture, text and focus frame, to shorten it, and to draw
// it), which made up most of painting a screen of the grid. A cell of the
// grid that holds one line of text and nothing else has it laid out once
// here, and placed, shortened and coloured as Qt does; any other cell (the
// mark's check box, the current cell's focus frame) is left to Qt. The texts
// of a column repeat (languages, genres, years, a performer's rows one under
// the other), so the laid-out lines are kept for the next cell, and the next
// paint or opening of the list, showing the same text in a column of the
// same width.
class OneLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::WrapText;
    const bool plain = !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
                       opt.backgroundBrush.style() == Qt::NoBrush;
    if (plain && (opt.features & others) == QStyleOptionViewItem::HasCheckIndicator && opt.text.isEmpty())
      return paintCheckCell(p, option, opt, index);
    if ((opt.features & others) || !plain || opt.text.contains(QChar::LineSeparator))
      return QStyledItemDelegate::paint(p, option, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    p->save();
    p->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
    if (!opt.text.isEmpty()) {
      QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
      if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
      p->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
      const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
      const Line& line = lineOf(opt, box.width());
      int y = box.top();
      if (opt.displayAlignment & Qt::AlignBottom) y = box.top() + box.height() - line.height;
      else if (opt.displayAlignment & Qt::AlignVCenter) y = box.top() + (box.height() - line.height) / 2;
      for (const QGlyphRun& run : line.runs) p->drawGlyphRun(QPointF(box.left(), y), run);
    }
    p->restore();
  }

 private:
  // A cell with a check box alone (the mark) is painted by Qt once per look
  // it can have, into a picture kept for every cell that looks the same: Qt
  // draws the box with its gradients and outlines anew for each cell.
  void paintCheckCell(QPainter* p, const QStyleOptionViewItem& option, const QStyleOptionViewItem& opt,
                      const QModelIndex& index) const {
    const qreal ratio = p->device()->devicePixelRatioF();
    const QWidget* w = opt.widget;
    QByteArray key;
    {
      QDataStream out(&key, QIODevice::WriteOnly);
      out << (w ? w->style() : QApplication::style())->name() << opt.rect.size() << int(opt.state)
          << int(opt.checkState) << int(opt.direction) << int(opt.decorationAlignment) << opt.palette.cacheKey()
          << opt.font.key() << ratio;
    }
    QCache<QByteArray, QImage>& kept = applicationOwned<Kept>().checkCells;
    const QImage* picture = kept.object(key);
    if (!picture) {
      auto painted = std::make_unique<QImage>((QSizeF(opt.rect.size()) * ratio).toSize(),
                                              QImage::Format_ARGB32_Premultiplied);
      painted->setDevicePixelRatio(ratio);
      painted->fill(Qt::transparent);
      QPainter ip(painted.get());
      ip.setRenderHints(p->renderHints());
      ip.setFont(p->font());
      QStyleOptionViewItem at = option;
      at.rect = QRect(QPoint(0, 0), option.rect.size());
      QStyledItemDelegate::paint(&ip, at, index);
      ip.end();
      picture = painted.get();
      kept.insert(key, painted.release());
    }
    p->drawImage(opt.rect.topLeft(), *picture);
  }

  // The cell's text laid out in one line of the given width, shortened as Qt
  // shortens it when it does not fit. The reference is good until the next call.
  const Line& lineOf(const QStyleOptionViewItem& opt, int width) const {
    Kept& kept = applicationOwned<Kept>();
    if (!(opt.font == kept.font)) {
      kept.font = opt.font;
      kept.fontKey = opt.font.key();
    }
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    // The text last: no text can make two keys alike.
    QString key;
    key.reserve(kept.fontKey.size() + opt.text.size() + 24);
    key += kept.fontKey;
    for (int n : {width, int(align), int(opt.direction), int(opt.textElideMode)})
      key += QLatin1Char('/') + QString::number(n);
    key += QLatin1Char('/') + opt.text;
    if (const Line* line = kept.lines.object(key)) return *line;

    QTextLayout layout(opt.text, opt.font);
    QTextOption layoutOption;
    layoutOption.setWrapMode(QTextOption::ManualWrap);
    layoutOption.setTextDirection(opt.direction);
    layoutOption.setAlignment(align);
    layout.setTextOption(layoutOption);
    auto layOut = [&] {
      layout.beginLayout();
      QTextLine textLine = layout.createLine();
      textLine.setLineWidth(width);
      textLine.setPosition(QPointF(0, 0));
      layout.endLayout();
      return textLine.naturalTextWidth();
    };
    auto line = std::make_unique<Line>();
    const qreal natural = layOut();
    // Qt places the line by the height of the whole text, before shortening.
    line->height = layout.boundingRect().size().toSize().height();
    if (natural > width) {
      layout.setText(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, width));
      layOut();
    }
    line->runs = layout.glyphRuns();
    const Line* stored = line.get();
    kept.lines.insert(key, line.release());
    return *stored;
  }
};

}  // namespace

QStyledItemDelegate* oneLineDelegate(QObject* parent) { return new OneLineDelegate(parent); }

void paintScrollBarsInBands(QAbstractScrollArea* area) {
  QStyle* own = QStyleFactory::create(area->style()->name());
  if (!own) return;  // a style of the program's own, not one of the factory's: painted as it is
  auto* banded = new BandedScrollBarStyle(own);
  banded->setParent(area);
  area->verticalScrollBar()->setStyle(banded);
  area->horizontalScrollBar()->setStyle(banded);
}

}  // namespace gridpainting
