/*
 * Builds the audio CD writer's main window on a QMainWindow: its menus, a track list with buttons,
 * a bar of stacked shapes under "Estimated Write Space", and a five-panel status bar. Every
 * position goes through pixels(). The widgets are owned by their Qt parents, and buildLayout
 * returns their pointers in a Controls value for the caller to connect. Shape is a
 * mouse-transparent painted block or line used in the space bar.
 */
#include "reports/AudioCdLayout.h"

#include "reports/TrackDropList.h"

#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <algorithm>

namespace audiocd {
namespace {

// Runs each of the four values through pixels() to build the rectangle.
QRect twips(int left, int top, int width, int height) {
  return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

QPushButton* button(const char* name, const char* text, QRect where, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  // In its place; wider only where today's fonts would cut its caption.
  where.setWidth(std::max(where.width(), b->fontMetrics().horizontalAdvance(b->text()) + 12));
  b->setGeometry(where);
  b->setAutoDefault(false);
  return b;
}

Shape* shape(const char* name, QColor fill, bool filled, QRect where, QWidget* parent) {
  auto* s = new Shape(fill, filled, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setGeometry(where);
  return s;
}

// A vertical line one pixel wide from (x, top) to (x, bottom).
Shape* line(const char* name, QColor colour, int x, int top, int bottom, QWidget* parent) {
  // Exactly 1 pixel wide, so Shape::paintEvent takes its line branch and fills the whole widget
  // whatever the filled flag is.
  return shape(name, colour, true, QRect(pixels(x), pixels(top), 1, pixels(bottom - top)), parent);
}

// Object names are set on the menu actions as on the widgets, so each can be found by name.
QAction* item(QMenu* menu, const char* name, const char* text) {
  QAction* a = menu->addAction(QString::fromLatin1(text));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

void buildStatusBar(QMainWindow* w, Controls& c) {
  c.stBarAudioWriter = new QStatusBar(w);
  c.stBarAudioWriter->setObjectName(QStringLiteral("stBarAudioWriter"));
  c.stBarAudioWriter->setSizeGripEnabled(false);
  w->setStatusBar(c.stBarAudioWriter);
  struct Panel {
    const char* text;
    const char* tip;
    int width;
  };
  const Panel panels[5] = {{"CD-RW", "Disc Type", 1840},
                           {"Open", "Disk Status", 1140},
                           {"50.000Mb", "Used Space", 1840},
                           {"650.000Mb", "Estimated Used Space", 1840},
                           {"", "Current Time", 1840}};
  for (int i = 0; i < 5; ++i) {
    auto* l = new QLabel(QString::fromLatin1(panels[i].text), c.stBarAudioWriter);
    l->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    l->setToolTip(QString::fromLatin1(panels[i].tip));
    l->setMinimumWidth(pixels(panels[i].width));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setTextFormat(Qt::PlainText);
    // Only the fifth panel, the clock, has a stretch of 1, so it takes the status bar's spare
    // width.
    c.stBarAudioWriter->addWidget(l, i == 4 ? 1 : 0);
    c.panels[i] = l;
  }
  // Panel 5 keeps the time by itself.
  QLabel* clock = c.panels[4];
  auto tick = [clock] { clock->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat)); };
  // Called once at once so the clock panel is not empty for the first second.
  tick();
  // The timer is a child of the clock label, so it is deleted with it. It updates the panel each
  // second in the locale's short time format.
  auto* timer = new QTimer(clock);
  QObject::connect(timer, &QTimer::timeout, clock, tick);
  timer->start(1000);
}

void buildMenus(QMainWindow* w, Controls& c) {
  QMenu* recorder = w->menuBar()->addMenu(QStringLiteral("&Recorder"));
  recorder->setObjectName(QStringLiteral("mnuCDRecorder"));
  c.mnuCDRecorderChooseRecorder = item(recorder, "mnuCDRecorderChooseRecorder", "Choose Recorder");
  c.mnuCDRecorderSetBurnMethod = item(recorder, "mnuCDRecorderSetBurnMethod", "Set Burn Method");
  // Starts disabled; the caller has to enable it.
  c.mnuCDRecorderSetBurnMethod->setEnabled(false);
  QMenu* cd = w->menuBar()->addMenu(QStringLiteral("&CD"));
  cd->setObjectName(QStringLiteral("mnuCD"));
  c.mnuCDDiscInfo = item(cd, "mnuCDDiscInfo", "Disc Info");
  c.mnuCDRefresh = item(cd, "mnuCDRefresh", "Refresh");
  c.mnuCDErase = item(cd, "mnuCDErase", "Erase CD-RW");
  c.mnuCDEject = item(cd, "mnuCDEject", "Eject");
}

}  // namespace

Shape::Shape(const QColor& fill, bool filled, QWidget* parent) : QWidget(parent), fill_(fill), filled_(filled) {
  // Clicks pass through to the widget below, such as Label2 with its cross cursor.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Widths 0 and 1 skip the outline. A zero-width bar draws nothing, and a one-pixel line is only
  // filled.
  if (width() <= 1) {  // a line, or a bar of no width
    if (width() == 1) p.fillRect(rect(), fill_);
    return;
  }
  if (filled_) p.fillRect(rect(), fill_);
  p.setPen(palette().color(QPalette::WindowText));
  // The rectangle is shrunk by one pixel on the right and bottom so the outline stays inside the
  // widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

Controls buildLayout(QMainWindow* w) {
  Controls c;
  buildMenus(w, c);
  auto* client = new QWidget(w);
  client->setObjectName(QStringLiteral("client"));
  // The window can grow; every control but the status bar keeps its place and size.
  client->setMinimumSize(pixels(8850), pixels(6750));
  w->setCentralWidget(client);

  c.frmTrackView = new QGroupBox(QStringLiteral("Track View"), client);
  c.frmTrackView->setObjectName(QStringLiteral("frmTrackView"));
  c.frmTrackView->setGeometry(twips(60, 60, 8775, 6015));
  c.ListView1 = new TrackDropList(c.frmTrackView);
  c.ListView1->setObjectName(QStringLiteral("ListView1"));
  c.ListView1->setToolTip(QStringLiteral("Track To Burn List"));
  c.ListView1->setGeometry(twips(75, 255, 8595, 4980));
  c.DeleteBtn = button("DeleteBtn", "Verwijder", twips(105, 5355, 1065, 570), c.frmTrackView);
  c.DeleteAllBtn = button("DeleteAllBtn", "Verwijder alles", twips(1215, 5355, 1095, 570), c.frmTrackView);
  c.UpBtn = button("UpBtn", "Up", twips(3435, 5355, 855, 570), c.frmTrackView);
  c.DnBtn = button("DnBtn", "Dn", twips(4335, 5355, 855, 570), c.frmTrackView);
  c.WriteNowBtn = button("WriteNowBtn", "Write", twips(7335, 5355, 1365, 570), c.frmTrackView);

  c.frmEstWriteSpace = new QGroupBox(QStringLiteral("Estimated Write Space"), client);
  c.frmEstWriteSpace->setObjectName(QStringLiteral("frmEstWriteSpace"));
  c.frmEstWriteSpace->setGeometry(twips(60, 6060, 8775, 675));
  // From the bottom of the stacking order to the top.
  c.Label2 = new QLabel(c.frmEstWriteSpace);
  c.Label2->setObjectName(QStringLiteral("Label2"));
  c.Label2->setGeometry(twips(30, 210, 8685, 375));
  c.Label2->setAutoFillBackground(true);
  c.Label2->setCursor(Qt::CrossCursor);
  c.Label2->setToolTip(QStringLiteral("Estimated Write Size On 650Mb or 700m disc"));
  QWidget* f = c.frmEstWriteSpace;
  c.shpDiscSize = shape("shpDiscSize", Qt::transparent, false, twips(90, 300, 8595, 225), f);
  c.shpLine702Mb = line("shpLine702Mb", QColor(255, 0, 0), 8670, 300, 510, f);
  c.shpEstWriteSize = shape("shpEstWriteSize", QColor(0, 128, 0), true, twips(90, 330, 495, 165), f);
  c.shpLine650Mb = line("shpLine650Mb", QColor(0, 0, 255), 8130, 300, 510, f);
  c.shpUsedSize = shape("shpUsedSize", QColor(255, 255, 0), true, twips(90, 330, 315, 165), f);

  buildStatusBar(w, c);
  // Tab order runs from the list through the buttons in their left-to-right order.
  QWidget::setTabOrder(c.ListView1, c.DeleteBtn);
  QWidget::setTabOrder(c.DeleteBtn, c.DeleteAllBtn);
  QWidget::setTabOrder(c.DeleteAllBtn, c.UpBtn);
  QWidget::setTabOrder(c.UpBtn, c.DnBtn);
  QWidget::setTabOrder(c.DnBtn, c.WriteNowBtn);
  return c;
}

}  // namespace audiocd
