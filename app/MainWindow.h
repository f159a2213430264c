#pragma once
// frmMain: the program's main window, "Quarnel", maximised, holding the child
// windows in its MDI area, with the main toolbar tlbMain.
#include <QMainWindow>

class QMdiArea;
class QToolBar;
class QAction;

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

 private:
  QMdiArea* mdi_ = nullptr;
  QToolBar* tlbMain_ = nullptr;
  QList<QAction*> buttons_;
};
