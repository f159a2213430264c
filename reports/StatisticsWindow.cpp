/*
 * Builds the statistics window: four radio options in one group box, with the year option checked
 * from the start, and a button that runs the graph of the checked option over the station's track
 * database, opened read only. The options share one parent, so they are mutually exclusive, and
 * one is always checked; each click therefore makes exactly one report request. The window keeps
 * no state beyond the options and the first-show flag.
 */
#include "reports/StatisticsWindow.h"

#include "data/Databases.h"
#include "widgets/ErrorReport.h"
#include "widgets/Icons.h"
#include "core/Settings.h"
#include "reports/RunReport.h"
#include "widgets/ChildFrame.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

StatisticsWindow::StatisticsWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kStats);
  setWindowTitle(QStringLiteral("Statistieken"));
  setWindowIcon(icons::chart());

  auto* frame = new QGroupBox(QStringLiteral("Grafiek"), this);
  frame->setObjectName(QStringLiteral("fraGrafiek"));
  // Each option is created inside the frame; as siblings under one parent, the radio buttons
  // exclude each other automatically.
  auto option = [frame](const char* name, const char* text) {
    auto* o = new QRadioButton(QString::fromUtf8(text), frame);
    o->setObjectName(QLatin1String(name));
    return o;
  };
  optJaar_ = option("optJaar", "Jaarcategorieën");
  optTaal_ = option("optTaal", "Talen");
  optGenre_ = option("optGenre", "Genres");
  optTempo_ = option("optTempo", "Tempo's");
  // One option is checked from the start, so genereer always finds a graph to run.
  optJaar_->setChecked(true);
  auto* options = new QVBoxLayout(frame);
  options->setContentsMargins(48, 12, 24, 12);
  for (QRadioButton* o : {optJaar_, optTaal_, optGenre_, optTempo_}) options->addWidget(o);

  cmdStat_ = pictureButton(this, "cmdStat", QStyle::SP_FileDialogInfoView, QStringLiteral("Genereer grafiek"));
  cmdStat_->setIcon(icons::chart());
  cmdStop_ = pictureButton(this, "cmdStop", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdStat_);
  buttons->addWidget(cmdStop_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  // The window is fixed at the layout's hint, but never smaller than 234 by 190.
  setFixedSize(sizeHint().expandedTo(QSize(234, 190)));

  connect(cmdStat_, &QPushButton::clicked, this, [this] { guarded([this] { genereer(); }); });
  // The leave button closes the window through the registry, under its registered name.
  connect(cmdStop_, &QPushButton::clicked, this, [] { WindowRegistry::instance().close(wnd::kStats); });
}

void StatisticsWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The frame fix and the first focus happen on the first show only.
  if (framed_) return;
  framed_ = true;
  fixChildFrame(this);
  optJaar_->setFocus();
}

void StatisticsWindow::genereer() {
  struct Graph {
    QRadioButton* option;
    const char* templateName;
  };
  // Each option is paired with its report template; the loop skips every option that is not
  // checked, so only the checked one runs.
  const Graph graphs[] = {{optJaar_, "quarnel-jaar.rpt"},
                          {optTaal_, "quarnel-taal.rpt"},
                          {optGenre_, "quarnel-genre.rpt"},
                          {optTempo_, "quarnel-tempo.rpt"}};
  for (const Graph& g : graphs) {
    if (!g.option->isChecked()) continue;
    report::Request r;
    r.templateName = QString::fromLatin1(g.templateName);
    // The whole track table; the database folder as it was read at the start.
    r.databasePath = dbfiles::pathIn(settings().databaseFolder, schema::DbFile::Tracks);
    r.readOnly = true;  // the station's track database: a graph only reads it
    // Each click opens a new preview; earlier previews stay open.
    reports::runReport(r, this);
  }
}
