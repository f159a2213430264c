/*
 * A stack of pages over a line and a row of four buttons, with steps numbered from 1 and shown at
 * page index step − 1. Back and Next run move(), which sets step_ and emits stepChange while
 * changing_ is true. A handler that calls goToStep() during that emit sets redirected_, and move()
 * then leaves the page and focus as the handler set them. Otherwise move() shows the entered page
 * itself and focuses it. Finish and Cancel only forward their clicks as signals, and keyPressEvent
 * maps Return, Enter and Escape onto the buttons.
 */
#include "fileimport/ImportWizard.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ImportWizard::ImportWizard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ISWizard1"));
  pages_ = new QStackedWidget(this);
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Return and Enter reach the buttons only through keyPressEvent, not as a button's own
    // default.
    b->setAutoDefault(false);
    return b;
  };
  back_ = button("cmdBack", QStringLiteral("< Vorige"));
  next_ = button("cmdNext", QStringLiteral("Volgende >"));
  finish_ = button("cmdFinish", QStringLiteral("Voltooien"));
  cancel_ = button("cmdCancel", QStringLiteral("Annuleren"));

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {back_, next_, finish_, cancel_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addWidget(line);
  layout->addLayout(buttons);

  connect(back_, &QPushButton::clicked, this, [this] { move(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { move(1); });
  connect(finish_, &QPushButton::clicked, this, &ImportWizard::finishClicked);
  connect(cancel_, &QPushButton::clicked, this, &ImportWizard::cancelClicked);
}

int ImportWizard::addStep(QWidget* page) {
  pages_->addWidget(page);
  // Keeps the shown page in step with step_, which starts at 1 (index 0). The count is the new
  // step's number, so a third page returns 3.
  if (pages_->count() == 1) pages_->setCurrentIndex(0);
  return pages_->count();
}

int ImportWizard::stepCount() const { return pages_->count(); }

void ImportWizard::goToStep(int step) {
  // Out-of-range numbers (0, or more than the page count) are ignored and leave step_ and the page
  // as they were.
  if (step < 1 || step > stepCount()) return;
  step_ = step;
  pages_->setCurrentIndex(step - 1);
  // Only during move()'s emit: this records that the handler picked the page, so move() does not
  // show its own target over it.
  if (changing_) redirected_ = true;
}

void ImportWizard::move(int by) {
  const int to = step_ + by;
  // changing_ blocks a Back or Next clicked from inside a stepChange handler. For example, Back on
  // step 1 gives 0 and is ignored.
  if (to < 1 || to > stepCount() || changing_) return;
  changing_ = true;
  redirected_ = false;
  // Set before the emit so that step() read inside a handler already returns the entered step.
  step_ = to;
  emit stepChange(to);
  changing_ = false;
  // changing_ is false again by now, so this goToStep() does not set redirected_.
  if (!redirected_) {
    goToStep(to);
    focusStep();
  }
}

void ImportWizard::focusStep() {
  // The focus goes into the step, unless the step change put it somewhere already.
  QWidget* page = pages_->currentWidget();
  QWidget* focus = QApplication::focusWidget();
  // Focus already on a visible, enabled control inside the page stays where it is.
  if (focus && page->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled()) return;
  // Walks the focus chain from the page and stops when it comes back to the page or leaves the
  // page's descendants.
  for (QWidget* w = page->nextInFocusChain(); w && w != page && page->isAncestorOf(w); w = w->nextInFocusChain()) {
    if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void ImportWizard::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Return is consumed even when both Next and Finish are disabled.
    if (next_->isEnabled())
      next_->click();
    else if (finish_->isEnabled())
      finish_->click();
    return;
  }
  // Escape with Cancel disabled falls through to the default handling.
  if (e->key() == Qt::Key_Escape && cancel_->isEnabled()) {
    cancel_->click();
    return;
  }
  QWidget::keyPressEvent(e);
}
