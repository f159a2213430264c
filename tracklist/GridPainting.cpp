#include "tracklist/GridPainting.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace gridpainting {
namespace {

// Qt's raster painting hands every fill or line of more than 95 spans (a
// span: a run of pixels on one pixel row; a line across is a span per pixel)
// to its thread pool and waits until the pool's threads have done it. Handing
// over costs more than such a paint, and far more while other programs keep
// the processors busy (the playout program on the same machine). Of the grid,
// only its scroll bars paint such shapes. Their style (the application's, in
// an instance of its own) paints them in bands of at most 32 pixels along
// their length, each band into a picture of its own (the style sets clips of
// its own, so a clip on the painter would not hold) that is then put in its
// place. What shows is the same, but for a corner pixel of an outline that a
// band's edge cuts, which may come out a few levels of grey lighter or darker.
class BandedScrollBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    constexpr int kBand = 32;
    const QRect r = opt->rect;
    const bool across = r.width() >= r.height();
    const int length = across ? r.width() : r.height();
    if (cc != CC_ScrollBar || length <= kBand || p->transform().type() > QTransform::TxTranslate)
      return QProxyStyle::drawComplexControl(cc, opt, p, w);
    const qreal ratio = p->device()->devicePixelRatioF();
    for (int at = 0; at < length; at += kBand) {
      const int n = qMin(kBand, length - at);
      const QRect band = across ? QRect(r.left() + at, r.top(), n, r.height()) : QRect(r.left(), r.top() + at, r.width(), n);
      QImage picture((QSizeF(band.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      picture.setDevicePixelRatio(ratio);
      picture.fill(Qt::transparent);
      {
        QPainter bp(&picture);
        bp.setFont(p->font());
        bp.setPen(p->pen());
        bp.setBrush(p->brush());
        bp.setRenderHints(p->renderHints());
        bp.setLayoutDirection(p->layoutDirection());
        bp.translate(-band.topLeft());
        QProxyStyle::drawComplexControl(cc, opt, &bp, w);
      }
      p->drawImage(band.topLeft(), picture);
    }
  }
};

// Qt's item painting lays out a cell's text five times over (for the places
// of check box, picture, text and focus frame, to shorten it, and to draw
// it), which made up most of painting a screen of the grid. A cell of the
// grid that holds one line of text and nothing else has it laid out once
// here, and placed, shortened and coloured as Qt does; any other cell (the
// mark's check box, the current cell's focus frame) is left to Qt.
class OneLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::WrapText;
    if ((opt.features & others) || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
        opt.text.contains(QChar::LineSeparator))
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
      QTextOption layoutOption;
      layoutOption.setWrapMode(QTextOption::ManualWrap);
      layoutOption.setTextDirection(opt.direction);
      layoutOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
      QTextLayout layout(opt.text, opt.font);
      layout.setTextOption(layoutOption);
      auto layOut = [&] {
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return line.naturalTextWidth();
      };
      if (layOut() > box.width()) {
        layout.setText(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, box.width()));
        layOut();
      }
      const int height = QFontMetrics(opt.font).lineSpacing();
      int y = box.top();
      if (opt.displayAlignment & Qt::AlignBottom) y = box.top() + box.height() - height;
      else if (opt.displayAlignment & Qt::AlignVCenter) y = box.top() + (box.height() - height) / 2;
      layout.draw(p, QPointF(box.left(), y));
    }
    p->restore();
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
