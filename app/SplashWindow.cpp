/*
 * Shows a frameless window with a drawn record picture, the product name, the version and two
 * lines of text, sized to its layout and centred. A mouse press on the window or on any of its
 * labels closes it, through mousePressEvent and an event filter installed on every label. picture
 * and versionText are static, so other code can use the same picture and version text without
 * building a window.
 */
#include "app/SplashWindow.h"

#include "widgets/Centring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A simple drawn picture: a record with its label, in the program's colours.
QPixmap splashPicture() {
  // The picture is 160 by 160 and centred at 80,80: a dark disc of radius 72, grooves every 6 from
  // radius 30 to 66 (seven rings), a red label of radius 24 and a white hole of radius 3.
  QPixmap pm(160, 160);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(30, 30, 30));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(80, 80), 72, 72);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  // Drawn before the label, and since the innermost groove at 30 lies outside the label's radius
  // 24, every groove stays visible.
  for (int r = 30; r < 70; r += 6) p.drawEllipse(QPointF(80, 80), r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  p.drawEllipse(QPointF(80, 80), 24, 24);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(80, 80), 3, 3);
  return pm;
}

}  // namespace

QPixmap SplashWindow::picture() { return splashPicture(); }

QString SplashWindow::versionText() {
  // The three numbers come from build macros; for 1, 2 and 3 the text is "Versie 1.2.3".
  return QStringLiteral("Versie %1.%2.%3")
      .arg(QUARNEL_VERSION_MAJOR)
      .arg(QUARNEL_VERSION_MINOR)
      .arg(QUARNEL_VERSION_PATCH);
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(QStringLiteral("Quarnel"));
  // Auto-fill makes the white palette colour paint the whole background, not only the labels.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setPixmap(picture());
  // The pixmap is already 160 by 160, so scaling to the fixed 160 by 160 size leaves it unchanged.
  image->setScaledContents(true);
  image->setFixedSize(160, 160);

  auto* product = new QLabel(QStringLiteral("Quarnel"), this);
  product->setObjectName(QStringLiteral("Label1"));
  QFont big = product->font();
  big.setPointSize(28);
  big.setBold(true);
  big.setItalic(true);
  product->setFont(big);

  lblVersion_ = new QLabel(versionText(), this);
  lblVersion_->setObjectName(QStringLiteral("lblVersion"));
  QFont vf = lblVersion_->font();
  vf.setPointSize(12);
  vf.setBold(true);
  lblVersion_->setFont(vf);

  auto* about = new QLabel(QStringLiteral("Centrale muziekdatabase"), this);
  about->setObjectName(QStringLiteral("Label2"));
  auto* rights = new QLabel(QStringLiteral("voor de automatisatie van uw radiostation"), this);
  rights->setObjectName(QStringLiteral("Label3"));

  auto* text = new QVBoxLayout;
  text->addStretch();
  text->addWidget(product);
  text->addWidget(lblVersion_);
  text->addSpacing(12);
  text->addWidget(about);
  text->addWidget(rights);
  text->addStretch();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 20, 30, 20);
  row->addWidget(image);
  row->addSpacing(20);
  row->addLayout(text);

  // Each label forwards its presses to eventFilter, so a click on the picture or the text closes
  // the window as a click on the background does.
  for (QLabel* l : {image, product, lblVersion_, about, rights}) l->installEventFilter(this);
  // Fixed to the size the layout asks for, after all widgets are added.
  setFixedSize(sizeHint());
  centreOver(this, nullptr);
}

void SplashWindow::mousePressEvent(QMouseEvent*) { close(); }

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    close();
    // Returning true consumes the press, so the label does not handle it after the window is
    // closed.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
