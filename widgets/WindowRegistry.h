#pragma once
// Every window of the program exists at most once. Showing a window that is not
// loaded creates it (its constructor is its load step) and displays it;
// showing one that is loaded brings it to the front without loading it again.
// Windows whose code comes later are simply not defined yet: showing them does
// nothing.
#include "widgets/WindowNames.h"

#include <QHash>
#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

enum class WindowKind {
  Child,     // lives in the main window's MDI area and shows at once when loaded
  TopLevel,  // a window of its own; stays hidden when loaded without being shown
};

struct WindowDefinition {
  WindowKind kind = WindowKind::Child;
  bool maximized = false;
  std::function<QWidget*()> create;  // throws or returns nullptr when the load fails
  // For a window that is shown on a request of another window (what it is to
  // show): creates it with that request. Without it, a request is not passed on.
  std::function<QWidget*(const std::any& request)> createFor;
};

class WindowRegistry {
 public:
  static WindowRegistry& instance();

  void setMdiArea(QMdiArea* area) { mdi_ = area; }
  QMdiArea* mdiArea() const { return mdi_; }

  void define(const QString& name, WindowDefinition def);
  bool isDefined(const QString& name) const { return defs_.contains(name); }
  bool isLoaded(const QString& name) const;

  // The loaded window, or nullptr.
  QWidget* window(const QString& name) const;
  // Loads the window when it is not loaded (a child window then shows at once,
  // a top-level one stays hidden). An error in the load is reported; nullptr.
  QWidget* load(const QString& name);
  // Loads when needed, shows, and brings to the front, active with the
  // keyboard focus in it (a child window with the main window around it).
  QWidget* show(const QString& name);
  // The same, with what the window is asked to show: a window that is not
  // loaded is created with the request; a loaded one only comes to the front
  // and keeps what it holds.
  QWidget* show(const QString& name, const std::any& request);
  // Shows a window that is not open modally and returns when it has closed;
  // one that is open already is only brought forward (a window on screen
  // cannot become modal). Returns at once when the window is not defined.
  void showModal(const QString& name);
  // Closes a loaded window (its close handling runs).
  void close(const QString& name);

  // The window as its class or as one of the small interfaces it offers (a
  // window of another folder is reached only through such an interface);
  // nullptr when it cannot load or does not offer it.
  template <class T>
  T* get(const QString& name) {
    return dynamic_cast<T*>(load(name));
  }
  // The same for a window that is loaded; one that is not stays unloaded.
  template <class T>
  T* find(const QString& name) const {
    return dynamic_cast<T*>(window(name));
  }

  // Closes and deletes every loaded window at once (tests, program end).
  void closeAll();

 private:
  QWidget* frameOf(QWidget* w) const;
  QWidget* loadFor(const QString& name, const std::any* request);
  QPointer<QMdiArea> mdi_;
  QHash<QString, WindowDefinition> defs_;
  QHash<QString, QPointer<QWidget>> loaded_;
};
