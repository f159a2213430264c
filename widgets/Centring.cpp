/*
 * Centres a window over its owner's whole window or its screen's free area, either at once or on
 * its first show through an event filter that removes itself.
 */
#include "widgets/Centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace {

// Watches the window until its first show, centres it then and goes.
class FirstShow : public QObject {
 public:
  FirstShow(QWidget* window, CentreOn where) : QObject(window), window_(window), where_(where) {}

  // The Show event is never consumed; the filter removes itself after the first one, so later
  // shows keep the user's position.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      centreOver(window_, where_ == CentreOn::Parent ? window_->parentWidget() : nullptr);
      window_->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  CentreOn where_;
};

}  // namespace

void centreOver(QWidget* window, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->window()->frameGeometry();
  } else {
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) area = screen->availableGeometry();
  }
  // With no screen found, the area stays invalid and the window is not moved.
  if (area.isValid()) window->move(area.center() - window->rect().center());
}

void centreOnFirstShow(QWidget* window, CentreOn where) { window->installEventFilter(new FirstShow(window, where)); }
