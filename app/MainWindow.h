#pragma once
// frmMain: the program's main window, "Quarnel", maximised, holding the child
// windows in its MDI area, with the main toolbar tlbMain.
#include <QMainWindow>
#include <functional>
#include <memory>

class QMdiArea;
class QToolBar;
class QAction;
class QMenu;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load of the main window: settings, splash closed, database check,
  // start-up numbering and the track list (or the message and the settings window).
  void load();

  // Toolbar button 1..7, as a click on it.
  void buttonClick(int index);
  QAction* button(int index) const;
  QMdiArea* mdiArea() const { return mdi_; }

  // Ends the program at once (toolbar button 7); tests replace it.
  static void setQuitHandler(std::function<void()> h);

  // The toolbar offers no menu of its own (nothing hides it).
  QMenu* createPopupMenu() override { return nullptr; }

 protected:
  // Closing the main window closes every child window through its own
  // closing; a child that refuses keeps the main window, and the program, open.
  void closeEvent(QCloseEvent* e) override;

 private:
  // Asks every child window to close; true when all of them did.
  bool closeChildren();
  QMdiArea* mdi_ = nullptr;
  QToolBar* tlbMain_ = nullptr;
  QList<QAction*> buttons_;
};
