#include "widgets/WindowRegistry.h"

#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

// The frame of a child window in the main window. A window that closes itself
// takes its frame with it, so no empty frame stays behind. When the frame goes
// first (closeAll, the child area going), its child dies inside ~QWidget, after
// this class and QMdiSubWindow are gone: the tie is cut before that, so that
// nothing reaches a frame that is half destroyed.
class RegistryFrame : public QMdiSubWindow {
 public:
  RegistryFrame(QWidget* area, QWidget* child) : QMdiSubWindow(area) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(child);
    childGone_ = QObject::connect(child, &QObject::destroyed, this,
                                  [this] { QTimer::singleShot(0, this, [this] { close(); }); });
  }
  ~RegistryFrame() override { QObject::disconnect(childGone_); }

 private:
  QMetaObject::Connection childGone_;
};

}  // namespace

WindowRegistry& WindowRegistry::instance() {
  static WindowRegistry r;
  return r;
}

void WindowRegistry::define(const QString& name, WindowDefinition def) { defs_.insert(name, std::move(def)); }

bool WindowRegistry::isLoaded(const QString& name) const { return window(name) != nullptr; }

QWidget* WindowRegistry::window(const QString& name) const {
  auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it.value().data();
}

QWidget* WindowRegistry::frameOf(QWidget* w) const {
  if (!w) return nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
  return w;
}

QWidget* WindowRegistry::load(const QString& name) { return loadFor(name, nullptr); }

QWidget* WindowRegistry::loadFor(const QString& name, const std::any* request) {
  if (QWidget* w = window(name)) return w;
  auto def = defs_.find(name);
  if (def == defs_.end()) return nullptr;
  QWidget* w = nullptr;
  const WindowDefinition d = def.value();
  guarded([&] { w = request && d.createFor ? d.createFor(*request) : d.create(); });
  if (!w) return nullptr;
  if (w->objectName().isEmpty()) w->setObjectName(name);
  w->setAttribute(Qt::WA_DeleteOnClose);
  loaded_.insert(name, w);
  if (d.kind == WindowKind::Child && mdi_) {
    // Going into the frame clears the window's focus; it keeps the control it chose, as in Qt's own frames.
    QWidget* focus = w->focusWidget();
    QMdiSubWindow* sub = mdi_->addSubWindow(new RegistryFrame(mdi_->viewport(), w));
    if (focus) focus->setFocus();
    sub->setWindowTitle(w->windowTitle());
    sub->setWindowIcon(w->windowIcon().isNull() ? QIcon() : w->windowIcon());
    if (d.maximized)
      sub->showMaximized();
    else
      sub->show();
  } else if (d.kind == WindowKind::Child) {
    // No main window (a test of one window): the window stands alone.
    if (d.maximized) w->showMaximized(); else w->show();
  }
  return w;
}

QWidget* WindowRegistry::show(const QString& name) { return show(name, std::any()); }

QWidget* WindowRegistry::show(const QString& name, const std::any& request) {
  QWidget* w = loadFor(name, request.has_value() ? &request : nullptr);
  if (!w) return nullptr;
  QWidget* frame = frameOf(w);
  auto def = defs_.value(name);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
    if (def.maximized) {
      sub->showMaximized();
    } else {
      if (sub->isMinimized()) sub->showNormal();
      sub->show();
    }
    if (mdi_) {
      // The main window comes forward with it and takes the keyboard (a child
      // shown from a window of its own, as the import chooser); one the user
      // closed while another window kept the program running opens again.
      QWidget* main = mdi_->window();
      if (main->isHidden()) main->show();
      if (main->isMinimized()) main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
      main->raise();
      main->activateWindow();
      mdi_->setActiveSubWindow(sub);
    }
  } else {
    if (!frame->isVisible()) {
      if (def.maximized) frame->showMaximized(); else frame->show();
    }
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    frame->activateWindow();
  }
  return w;
}

void WindowRegistry::showModal(const QString& name) {
  if (isLoaded(name)) {
    show(name);
    return;
  }
  QWidget* w = load(name);
  if (!w) return;
  QPointer<QWidget> frame(frameOf(w));
  frame->setWindowModality(Qt::ApplicationModal);
  QEventLoop wait;
  QObject::connect(frame.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
  // A window that only hides on closing ends the wait too.
  struct HideWatch : QObject {
    QEventLoop* loop;
    explicit HideWatch(QEventLoop* l) : loop(l) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) loop->quit();
      return false;
    }
  } watch(&wait);
  frame->installEventFilter(&watch);
  show(name);
  if (frame && frame->isVisible()) wait.exec();
  if (frame) {
    frame->removeEventFilter(&watch);
    frame->setWindowModality(Qt::NonModal);
  }
}

void WindowRegistry::close(const QString& name) {
  if (QWidget* w = window(name)) frameOf(w)->close();
}

void WindowRegistry::closeAll() {
  const auto names = loaded_.keys();
  for (const QString& n : names) {
    QPointer<QWidget> w = loaded_.value(n);
    if (!w) continue;
    QWidget* frame = frameOf(w);
    frame->close();
    if (w) delete frame;
  }
  loaded_.clear();
}
