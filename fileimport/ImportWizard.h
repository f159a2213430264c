#pragma once
// ISWizard1: the import window's wizard frame. Its steps (numbered from 1)
// stand on top of each other; along the bottom "< Vorige", "Volgende >",
// "Voltooien" and "Annuleren". The window switches the buttons; the frame
// never does that itself. Next and Back move one step and report the step
// being entered (stepChange) before it is shown; the window may send the
// wizard elsewhere from there (goToStep), which reports nothing. From the
// keyboard: Return is Next (or Finish once Next is off), Escape is Cancel, and
// a step entered by Next or Back takes the focus into its first control.
#include <QWidget>

class QKeyEvent;
class QPushButton;
class QStackedWidget;

class ImportWizard : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int step READ step)
 public:
  explicit ImportWizard(QWidget* parent = nullptr);

  // Adds a step; steps are numbered 1, 2, ... in the order they are added.
  int addStep(QWidget* page);
  int step() const { return step_; }
  int stepCount() const;
  // Shows a step without reporting a change.
  void goToStep(int step);

  QPushButton* backButton() const { return back_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* finishButton() const { return finish_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 signals:
  void stepChange(int step);
  void finishClicked();
  void cancelClicked();

 private:
  void move(int by);
  void focusStep();

  QStackedWidget* pages_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
  QPushButton* cancel_;
  int step_ = 1;
  bool changing_ = false;
  bool redirected_ = false;
};
