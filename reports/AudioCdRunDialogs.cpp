/*
 * Two modal dialogs that run a long recorder operation, one to write and one to erase, built on a
 * shared RunDialog base. A subclass constructor builds its own choices and start button, then
 * hands them to finishLayout, which adds Close, the progress bar and the status line. startRun
 * marks the dialog running and locks it. The writer's operationEnded signal, through finishRun,
 * unlocks it and shows the subclass's endText. Both dialogs listen to the same writer, so each one
 * reacts only to a run it started itself.
 */
#include "reports/AudioCdRunDialogs.h"

#include "widgets/ErrorReport.h"
#include "cdwriter/CdWriter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace audiocd {

RunDialog::RunDialog(cdwriter::CdWriter& writer, const QString& name, const QString& title, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      writer_(writer) {
  setObjectName(name);
  setWindowTitle(title);
  // The writer is shared with the other run dialog, so an end signal is handled only while this
  // dialog has a run of its own.
  connect(&writer_, &cdwriter::CdWriter::operationEnded, this, [this](bool ok) {
    if (running_) finishRun(ok);
  });
}

// Must be called from each subclass constructor: start_ and cmdClose_ stay null until then, and
// setIdle uses both.
void RunDialog::finishLayout(QWidget* choices, QPushButton* start) {
  start_ = start;
  // Neither button becomes the default on focus, so pressing Enter cannot start a burn or close
  // the dialog.
  start_->setAutoDefault(false);
  cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
  cmdClose_->setObjectName(QStringLiteral("cmdClose"));
  cmdClose_->setAutoDefault(false);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { close(); });
  barProgress_ = new QProgressBar(this);
  barProgress_->setObjectName(QStringLiteral("barProgress"));
  barProgress_->setRange(0, 100);
  barProgress_->setValue(0);
  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  lblStatus_->setTextFormat(Qt::PlainText);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addStretch(1);
  buttons->addWidget(cmdClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(choices);
  layout->addWidget(barProgress_);
  layout->addWidget(lblStatus_);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

// The recorder may have been chosen or changed since the last showing, so the buttons are reset on
// every show unless a run is under way.
void RunDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!running_) setIdle(true);
}

void RunDialog::setIdle(bool idle) {
  // Start needs an idle dialog and a chosen recorder; an index of -1 means none, which keeps the
  // button off.
  start_->setEnabled(idle && writer_.currentRecorder() >= 0);
  cmdClose_->setEnabled(idle);
  setChoicesEnabled(idle);
}

// running_ is set before the call because the writer may emit operationEnded from inside it.
// finishRun then clears the flag, and the early return below catches that case.
void RunDialog::startRun(const std::function<void()>& call, const QString& runningText) {
  if (running_) return;
  running_ = true;
  setIdle(false);
  barProgress_->setValue(0);
  lblStatus_->clear();
  guarded(call);
  if (!running_) return;  // it ran to its end within the call
  // A busy writer means the run goes on after the call returns; its end arrives later through
  // operationEnded.
  if (writer_.isBusy()) {
    lblStatus_->setText(runningText);
    return;
  }
  // No run began: the writer said why (the window shows its error).
  running_ = false;
  setIdle(true);
}

// On failure the bar keeps the last percentage it reached, so the user can see how far the run
// got.
void RunDialog::finishRun(bool ok) {
  running_ = false;
  if (ok) barProgress_->setValue(100);
  lblStatus_->setText(endText(ok));
  setIdle(true);
}

void RunDialog::closeEvent(QCloseEvent* e) {
  // While a run is going, the window's close button is ignored, and reject below does the same for
  // Escape.
  if (running_) return e->ignore();
  QDialog::closeEvent(e);
}

void RunDialog::reject() {
  if (!running_) QDialog::reject();
}

// --- frmWriteDisc -------------------------------------------------------

WriteDiscDialog::WriteDiscDialog(cdwriter::CdWriter& writer, QWidget* owner)
    : RunDialog(writer, QStringLiteral("frmWriteDisc"), QStringLiteral("Write Disc"), owner) {
  // The choices widget has no margins, so its row lines up with the bar and the buttons that
  // finishLayout adds.
  auto* choices = new QWidget(this);
  auto* row = new QHBoxLayout(choices);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("&Speed:"), choices);
  Combo1_ = new QComboBox(choices);
  Combo1_->setObjectName(QStringLiteral("Combo1"));
  label->setBuddy(Combo1_);
  row->addWidget(label);
  row->addWidget(Combo1_, 1);
  auto* cmdWrite = new QPushButton(QStringLiteral("Write"), this);
  cmdWrite->setObjectName(QStringLiteral("cmdWrite"));
  connect(cmdWrite, &QPushButton::clicked, this, [this] {
    // The speed is read when the button is clicked, before setIdle disables the combo box. An
    // entry's data is the speed value, and 0 stands for "Max".
    const int speed = Combo1_->currentData().toInt();
    startRun([this, speed] { writer_.writeDisc(speed); }, QStringLiteral("Writing the disc..."));
  });
  finishLayout(choices, cmdWrite);
  // The window calls this again before each exec, so the list matches the recorder chosen at that
  // time.
  loadSpeedCombo1();
}

void WriteDiscDialog::loadSpeedCombo1() {
  Combo1_->clear();
  Combo1_->addItem(QStringLiteral("Max"), 0);
  for (int speed : writer_.writeSpeeds()) Combo1_->addItem(QStringLiteral("%1x").arg(speed), speed);
  Combo1_->setCurrentIndex(0);
}

// Out-of-range values are clamped: 120 shows as 100 and -5 as 0.
void WriteDiscDialog::operationProgress(int percent) { bar()->setValue(qBound(0, percent, 100)); }

void WriteDiscDialog::setChoicesEnabled(bool on) { Combo1_->setEnabled(on); }

QString WriteDiscDialog::endText(bool ok) const {
  return ok ? QStringLiteral("The disc has been written.") : QStringLiteral("The disc was not written.");
}

// --- frmEraseDisc -------------------------------------------------------

EraseDiscDialog::EraseDiscDialog(cdwriter::CdWriter& writer, std::function<int()> eraseProgress, QWidget* owner)
    : RunDialog(writer, QStringLiteral("frmEraseDisc"), QStringLiteral("Erase Disc"), owner) {
  auto* choices = new QWidget(this);
  auto* row = new QHBoxLayout(choices);
  row->setContentsMargins(0, 0, 0, 0);
  optQuick_ = new QRadioButton(QStringLiteral("Quick"), choices);
  optQuick_->setObjectName(QStringLiteral("optQuick"));
  optQuick_->setChecked(true);
  optFull_ = new QRadioButton(QStringLiteral("Full"), choices);
  optFull_->setObjectName(QStringLiteral("optFull"));
  row->addWidget(optQuick_);
  row->addWidget(optFull_);
  row->addStretch(1);
  auto* cmdErase = new QPushButton(QStringLiteral("Erase"), this);
  cmdErase->setObjectName(QStringLiteral("cmdErase"));
  connect(cmdErase, &QPushButton::clicked, this, [this] {
    // Quick is checked by default, so an erase without any change of choice is a quick one.
    const bool quick = optQuick_->isChecked();
    startRun([this, quick] { writer_.eraseDisc(quick); }, QStringLiteral("Erasing the disc..."));
  });
  // The window keeps the erase's percentage; the bar shows it as it comes.
  connect(&writer_, &cdwriter::CdWriter::operationProgress, this, [this, eraseProgress] {
    // The signal's own argument is not used here. The window connected its handler to the same
    // signal before creating this dialog, so that handler runs first and stores the percentage
    // this call reads.
    if (running()) bar()->setValue(qBound(0, eraseProgress(), 100));
  });
  // The erase dialog has no speed list to refresh, so once the layout is done the constructor is
  // finished.
  finishLayout(choices, cmdErase);
}

void EraseDiscDialog::setChoicesEnabled(bool on) {
  optQuick_->setEnabled(on);
  optFull_->setEnabled(on);
}

QString EraseDiscDialog::endText(bool ok) const {
  return ok ? QStringLiteral("The disc has been erased.") : QStringLiteral("The disc was not erased.");
}

}  // namespace audiocd
