/*
 * The audio-CD window's small helper windows and the text they show. discTypeText and
 * discStatusText map the writer's codes to panel words, and return an empty string for any code
 * they don't know. ScanNotice is a frameless notice that takes no input and is put on screen at
 * once, before the recorder scan blocks the thread. DiscInfoDialog builds its text once, from the
 * writer's state when it opens. RecorderDialog lists the recorders and passes the chosen one to
 * the writer only when the choice has changed.
 */
#include "reports/AudioCdSmallDialogs.h"

#include "widgets/ErrorReport.h"
#include "cdwriter/CdWriter.h"
#include "reports/AudioCdLayout.h"
#include "reports/AudioCdSizes.h"
#include "widgets/Centring.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace audiocd {

// Callers check for the empty result: the window then keeps the panel's earlier text, and infoText
// shows "other".
QString discTypeText(int type) {
  switch (type) {
    case cdwriter::kNoDisc: return QStringLiteral("No Disc");
    case cdwriter::kCdR: return QStringLiteral("CD-R, CD-ROM");
    case cdwriter::kCdRw: return QStringLiteral("CD-RW");
    case cdwriter::kDvdRam: return QStringLiteral("DVD-RAM");
    default: return {};
  }
}

QString discStatusText(int status) {
  switch (status) {
    case cdwriter::kBlank: return QStringLiteral("Blank");
    case cdwriter::kOpen: return QStringLiteral("Open");
    case cdwriter::kClosed: return QStringLiteral("Closed");
    default: return {};
  }
}

// --- frmScan -------------------------------------------------------------

ScanNotice::ScanNotice(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmScan"));
  setWindowTitle(QStringLiteral("Scan"));
  setModal(false);
  // 3885 by 525 twips, which is 259 by 35 pixels after the integer division in pixels().
  setFixedSize(pixels(3885), pixels(525));
  setCursor(Qt::WaitCursor);
  setFocusPolicy(Qt::NoFocus);
  // Mouse input passes through and the notice takes no focus when shown, so it never takes input
  // away from the window underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  Label1_ = new QLabel(QStringLiteral("Scaning IDE/SCSI buses..."), this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  // The label's top edge is at 90 twips (6 px), and its height is 495 − 90 twips, which works out
  // to 33 − 6 = 27 px.
  Label1_->setGeometry(0, pixels(90), pixels(3885), pixels(495) - pixels(90));
  Label1_->setAlignment(Qt::AlignCenter);
  QFont bold = Label1_->font();
  bold.setBold(true);
  Label1_->setFont(bold);
}

void ScanNotice::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The notice is centred after the base show handling, so the window has its fixed size by the
  // time it is placed.
  centreOver(this, nullptr);
}

void ScanNotice::showNow() {
  show();
  // repaint draws the label straight away instead of waiting for a queued paint event.
  Label1_->repaint();
  // Lets the window system put it on screen before the scan holds the thread.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// --- frmDiscInfo ---------------------------------------------------------

QString DiscInfoDialog::infoText(const cdwriter::CdWriter& w) {
  QStringList lines;
  const QStringList names = w.recorderNames();
  const int current = w.currentRecorder();
  // The name is looked up only when the index falls inside the list, so -1 or a stale index gives
  // "none".
  lines << QStringLiteral("Recorder: %1").arg(current >= 0 && current < names.size() ? names[current]
                                                                                      : QStringLiteral("none"));
  const QString type = discTypeText(w.discType());
  lines << QStringLiteral("Disc type: %1").arg(type.isEmpty() ? QStringLiteral("other") : type);
  // Without a disc only the recorder and the type lines appear; the space lines follow only when a
  // disc is present.
  if (w.discType() != cdwriter::kNoDisc) {
    lines << QStringLiteral("Disc status: %1").arg(discStatusText(w.discStatus()));
    lines << QStringLiteral("Used space: %1").arg(sizeText(w.usedSpace()));
    // Capacity and free space appear only for a capacity above zero.
    if (w.capacity() > 0) {
      lines << QStringLiteral("Capacity: %1").arg(sizeText(w.capacity()));
      lines << QStringLiteral("Free space: %1").arg(sizeText(w.freeSpace()));
    }
  }
  // Whatever discInfo returns is added after the computed lines, and join puts one entry on each
  // line.
  lines << w.discInfo();
  return lines.join(QLatin1Char('\n'));
}

// The text is fixed when the dialog is built and does not follow later disc changes.
DiscInfoDialog::DiscInfoDialog(const cdwriter::CdWriter& writer, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmDiscInfo"));
  setWindowTitle(QStringLiteral("Disc Info"));
  txtInfo_ = new QPlainTextEdit(this);
  txtInfo_->setObjectName(QStringLiteral("txtInfo"));
  txtInfo_->setReadOnly(true);
  txtInfo_->setPlainText(infoText(writer));
  auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtInfo_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdClose);
  layout->addLayout(row);
  resize(480, 300);
}

// --- frmRecorder ---------------------------------------------------------

RecorderDialog::RecorderDialog(cdwriter::CdWriter& writer, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      writer_(writer) {
  setObjectName(QStringLiteral("frmRecorder"));
  setWindowTitle(QStringLiteral("Choose Recorder"));
  lstRecorders_ = new QListWidget(this);
  lstRecorders_->setObjectName(QStringLiteral("lstRecorders"));
  lstRecorders_->addItems(writer.recorderNames());
  // The writer's current recorder is selected in advance; with -1, no row is selected.
  if (writer.currentRecorder() >= 0) lstRecorders_->setCurrentRow(writer.currentRecorder());
  auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
  // OK and an activated item both lead to the same choice.
  connect(lstRecorders_, &QListWidget::itemActivated, this, [this] { choose(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(lstRecorders_->count() > 0 ? QStringLiteral("Recorders found:")
                                                          : QStringLiteral("No recorder was found."),
                               this));
  layout->addWidget(lstRecorders_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdOK);
  layout->addLayout(row);
  resize(420, 240);
}

void RecorderDialog::choose() {
  const int row = lstRecorders_->currentRow();
  // The writer is called only for a real row that differs from the current one, so reselecting the
  // same recorder does nothing.
  if (row >= 0 && row != writer_.currentRecorder()) guarded([&] { writer_.chooseRecorder(row); });
  // The dialog closes even when nothing was chosen, for example when no recorder was found.
  accept();
}

}  // namespace audiocd
