/*
 * Builds the CDDB settings dialog: a use checkbox, server and e-mail fields and a timeout spinner,
 * all filled from the current settings record when the window is constructed. Save gathers the
 * four values into a CddbValues and passes them to writeCddb together with the settings file path
 * and the record. The result either shows a message and focuses the missing field, leaving the
 * window open, or closes the window. Exit closes the window without writing anything.
 */
#include "app/CddbSetupWindow.h"

#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "widgets/LedWidgets.h"
#include "widgets/PictureButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// A fixed-size dialog whose frame shows only a title and a close button.
CddbSetupWindow::CddbSetupWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmCddBSetup"));
  setWindowTitle(QStringLiteral("CddB instellingen"));

  chkCddB_ = new QCheckBox(QStringLiteral("CddB gebruiken (vereist internet aansluiting)"), this);
  chkCddB_->setObjectName(QStringLiteral("chkCddB"));

  auto* serverFrame = new QGroupBox(QStringLiteral(" CDDB Server "), this);
  // The default server text is visible only until the load below replaces it with the stored
  // server.
  txtServer_ = new QLineEdit(QString::fromLatin1(kDefaultCddbServer), serverFrame);
  txtServer_->setObjectName(QStringLiteral("txtServer"));
  auto* sr = new QHBoxLayout(serverFrame);
  sr->addWidget(new QLabel(QStringLiteral("Server"), serverFrame));
  sr->addWidget(txtServer_, 1);

  auto* mailFrame = new QGroupBox(QStringLiteral(" E-mail settings "), this);
  txtMail_ = new QLineEdit(mailFrame);
  txtMail_->setObjectName(QStringLiteral("txtMail"));
  auto* mr = new QHBoxLayout(mailFrame);
  mr->addWidget(new QLabel(QStringLiteral("E-mail adres"), mailFrame));
  mr->addWidget(txtMail_, 1);

  auto* timeFrame = new QGroupBox(QStringLiteral("Time-Out"), this);
  // Three display places and a range of 0 to 999 in steps of 1. setValue clamps into this range,
  // so a stored timeout of 1500 shows as 999.
  ledTimeOut_ = new LedSpin(3, 0, 999, 1, timeFrame);
  ledTimeOut_->setObjectName(QStringLiteral("ledTimeOut"));
  auto* tr = new QHBoxLayout(timeFrame);
  tr->addWidget(new QLabel(QStringLiteral("Communicatie-timeout"), timeFrame));
  tr->addWidget(ledTimeOut_);
  tr->addWidget(new QLabel(QStringLiteral("sec"), timeFrame));
  tr->addStretch();

  QPushButton* cmdSave = pictureButton(this, "cmdSave", QStyle::SP_DialogSaveButton);
  QPushButton* cmdExit = pictureButton(this, "cmdExit", QStyle::SP_DialogCloseButton);
  // Save runs inside guarded. Exit closes the window directly and writes nothing.
  connect(cmdSave, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
  connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSave);
  buttons->addWidget(cmdExit);
  auto* col = new QVBoxLayout(this);
  col->addWidget(chkCddB_);
  col->addWidget(serverFrame);
  col->addWidget(mailFrame);
  col->addWidget(timeFrame);
  col->addLayout(buttons);

  // Load: the record's CDDB values.
  const Settings& s = settings();
  chkCddB_->setChecked(s.cddbEnabled);
  txtServer_->setText(s.cddbServer);
  txtMail_->setText(s.cddbEmail);
  ledTimeOut_->setValue(s.cddbTimeout);
  // The width is at least 420 pixels and the height is the layout's hint. It is fixed, so the
  // dialog cannot be resized.
  setFixedSize(qMax(420, sizeHint().width()), sizeHint().height());
}

void CddbSetupWindow::save() {
  CddbValues v;
  v.use = chkCddB_->isChecked();
  v.server = txtServer_->text();
  v.email = txtMail_->text();
  v.timeout = ledTimeOut_->value();
  // In both missing-value cases the window stays open with focus on the field to fill; only a
  // saved result closes it.
  switch (writeCddb(settingsFilePath(), v, settings())) {
    case CddbSave::ServerMissing:
      msg::box(QStringLiteral("Vul een server in !"), msg::Icon::Exclamation, msg::Buttons::Ok,
               QStringLiteral("Ontbrekende gegevens"));
      txtServer_->setFocus();
      return;
    case CddbSave::EmailMissing:
      msg::box(QStringLiteral("Vul een E-mail adres in !"), msg::Icon::Exclamation, msg::Buttons::Ok,
               QStringLiteral("Ontbrekende gegevens"));
      txtMail_->setFocus();
      return;
    case CddbSave::Saved: close(); return;
  }
}
