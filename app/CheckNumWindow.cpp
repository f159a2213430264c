/*
 * Builds the progress window of the start-up numbering: a bold status label above a progress bar,
 * in a tool window whose frame shows only a title and cannot be resized.
 */
#include "app/CheckNumWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CheckNumWindow::CheckNumWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmCheckNum"));
  setWindowTitle(QStringLiteral("Database controle"));
  lblStat_ = new QLabel(QStringLiteral("Controle interne nummering wordt uitgevoerd"), this);
  lblStat_->setObjectName(QStringLiteral("lblStat"));
  QFont f = lblStat_->font();
  f.setBold(true);
  f.setPointSizeF(9.75);
  lblStat_->setFont(f);
  barStat_ = new QProgressBar(this);
  barStat_->setObjectName(QStringLiteral("barStat"));
  // A range of 0 to 0 makes the bar a busy indicator until checkNum sets the real range from the
  // number of tracks.
  barStat_->setRange(0, 0);
  barStat_->setValue(0);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 14, 16, 14);
  col->addWidget(lblStat_);
  col->addWidget(barStat_);
  setFixedSize(qMax(360, sizeHint().width()), sizeHint().height());
}
