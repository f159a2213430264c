#pragma once
// Every window of the program exists at most once. Showing a window that is not
// loaded creates it (its constructor is its load step) and displays it;
// showing one that is loaded brings it to the front without loading it again.
// Windows whose code comes later are simply not defined yet: showing them does
// nothing.
#include <QHash>
#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QWidget>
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
  // Shows a window that is not open modally and returns when it has closed;
  // one that is open already is only brought forward (a window on screen
  // cannot become modal). Returns at once when the window is not defined.
  void showModal(const QString& name);
  // Closes a loaded window (its close handling runs).
  void close(const QString& name);

  template <class T>
  T* get(const QString& name) {
    return qobject_cast<T*>(load(name));
  }

  // Closes and deletes every loaded window at once (tests, program end).
  void closeAll();

 private:
  QWidget* frameOf(QWidget* w) const;
  QPointer<QMdiArea> mdi_;
  QHash<QString, WindowDefinition> defs_;
  QHash<QString, QPointer<QWidget>> loaded_;
};

// Window names, as objectNames.
namespace wnd {
inline const QString kMain = QStringLiteral("frmMain");
inline const QString kSplash = QStringLiteral("frmSplash");
inline const QString kList = QStringLiteral("frmLijst");
inline const QString kEditor = QStringLiteral("frmBewerk");
inline const QString kConflict = QStringLiteral("frmConflict");
inline const QString kStats = QStringLiteral("frmStat");
inline const QString kSetup = QStringLiteral("frmSetup");
inline const QString kCddbSetup = QStringLiteral("frmCddBSetup");
inline const QString kCheckNum = QStringLiteral("frmCheckNum");

// A window that cannot close at once (a run in progress) ignores the close,
// sets this property to true and closes itself after its current step; a
// close of the main window waiting for it then goes on.
inline constexpr char kCloseDeferred[] = "closeDeferred";
}  // namespace wnd
