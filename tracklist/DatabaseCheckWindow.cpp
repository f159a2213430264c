/*
 * A modeless dialog that collects three ticks and hands them as options to the track list's
 * databaseCheck. Once a check has started, the window follows the list's checkFinished and going
 * signals. It closes itself on success and stays open after a failure. A disabled Start button
 * tells the window that a check it started is under way. Closing the window asks a running check
 * to stop.
 */
#include "tracklist/DatabaseCheckWindow.h"

#include "widgets/ErrorReport.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DatabaseCheckWindow::DatabaseCheckWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(wnd::kDatabaseCheck);
  setWindowTitle(QStringLiteral("Database controle"));
  setModal(false);

  auto* frame = new QGroupBox(QStringLiteral("Te controleren items"), this);
  frame->setObjectName(QStringLiteral("fraItems"));
  chkDatabase_ = new QCheckBox(QStringLiteral("Controleer op ontbrekende gegevens"), frame);
  chkDatabase_->setObjectName(QStringLiteral("chkDatabase"));
  chkFiles_ = new QCheckBox(QStringLiteral("Controleer op ontbrekende bestanden"), frame);
  chkFiles_->setObjectName(QStringLiteral("chkFiles"));
  chkTime_ = new QCheckBox(QStringLiteral("Controleer lengte van de tracks"), frame);
  chkTime_->setObjectName(QStringLiteral("chkTime"));
  auto* items = new QVBoxLayout(frame);
  items->addWidget(chkDatabase_);
  items->addWidget(chkFiles_);
  items->addWidget(chkTime_);

  cmdStart_ = pictureButton(this, "cmdStart", QStyle::SP_DialogApplyButton, QStringLiteral("Controleer de database"));
  cmdQuit_ = pictureButton(this, "cmdQuit", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  // Neither button becomes the default that Return would press.
  cmdStart_->setAutoDefault(false);
  cmdQuit_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdStart_);
  buttons->addWidget(cmdQuit_);

  auto* col = new QVBoxLayout(this);
  col->addWidget(frame);
  col->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  col->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdStart_, &QPushButton::clicked, this, [this] { guarded([this] { start(); }); });
  connect(cmdQuit_, &QPushButton::clicked, this, &QWidget::close);
}

void DatabaseCheckWindow::start() {
  dbcheck::Options options;
  options.missingData = chkDatabase_->isChecked();
  options.missingFiles = chkFiles_->isChecked();
  options.trackLengths = chkTime_->isChecked();
  auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
  // Without a list, or while a check runs, nothing happens and Start stays enabled.
  if (!list || list->checkRunning()) return;
  list_ = list;
  // While disabled, Start also tells listGoing that a check from this window is under way.
  cmdStart_->setEnabled(false);
  // UniqueConnection keeps a second start from connecting again, which would call each slot twice.
  connect(list, &TrackListWindow::checkFinished, this, &DatabaseCheckWindow::checkEnded, Qt::UniqueConnection);
  connect(list, &TrackListWindow::going, this, &DatabaseCheckWindow::listGoing, Qt::UniqueConnection);
  list->databaseCheck(options);
}

void DatabaseCheckWindow::checkEnded(bool failed) {
  // The window goes when the check has ended; an error leaves it open with
  // the user's ticks, to start again once its cause is gone.
  if (!failed) {
    close();
    return;
  }
  // A failed check re-enables Start and keeps the ticks.
  cmdStart_->setEnabled(true);
}

void DatabaseCheckWindow::listGoing() {
  // Nothing is asked of a list that is being deleted, also not by the close
  // below. A list that goes during its check, or while it tells the check's
  // result, takes the check with it.
  list_ = nullptr;
  // Start is disabled only while a check this window started is under way.
  if (!cmdStart_->isEnabled()) close();
}

void DatabaseCheckWindow::closeEvent(QCloseEvent* e) {
  // list_ is a QPointer, so it is null once the list is gone and then nothing is asked of it.
  if (list_ && list_->checkRunning()) list_->stopCheck();
  QDialog::closeEvent(e);
}
