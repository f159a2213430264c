/*
 * Builds a six-tab settings window, fills it from the settings record in load, and writes the
 * folder, buffer and switch values back to the settings file only through the save button. The two
 * hour spins and the device and callback spins are wired to the record directly, so load blocks
 * the hour spins' signals while it fills them. The tool buttons run database maintenance through
 * runLocked, which disables every widget in lockedWhileRunning_, drives barStat_ from the tool's
 * progress callback and pumps events while the tool works. closeEvent and runLocked share
 * running_, stopRequested_ and closeAfterRun_, so a close during a run stops the tool and closes
 * the window once runLocked has returned.
 */
#include "app/SetupWindow.h"

#include "app/WaveOut.h"
#include "widgets/ErrorReport.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "widgets/ChildFrame.h"
#include "widgets/FolderSelect.h"
#include "widgets/LedWidgets.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes the narrow "..." browse button placed after each folder box; the object name lets the
// button be found by name.
QPushButton* dotsButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedWidth(32);
  return b;
}

// Text is set as plain text, so characters in it are never read as rich-text markup.
QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A frame holding a tool button and its explanation.
QGroupBox* toolFrame(const QString& caption, QPushButton* button, const QString& explanation, QWidget* parent) {
  // The button is top-aligned and the explanation gets stretch factor 1, so a long wrapped text
  // grows downward and takes the width beside the button.
  auto* box = new QGroupBox(caption, parent);
  auto* row = new QHBoxLayout(box);
  row->addWidget(button, 0, Qt::AlignTop);
  row->addWidget(wrapped(explanation, box), 1);
  return box;
}

// Both '\n' and '\r' count, so "C:\a\rb" and "C:\a\nb" are refused alike.
bool holdsLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// One message shared by chooseFolder and save, so refusing a chosen folder and refusing a typed
// one read the same.
const QString kLineBreakRefused =
    QStringLiteral("Een mapnaam met een regeleinde kan niet bewaard worden in de instellingen.");

}  // namespace

SetupWindow::SetupWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Programmainstellingen"));

  // Created before the tab builders run, because each builder parents its page to tabSetup_.
  tabSetup_ = new QTabWidget(this);
  tabSetup_->setObjectName(QStringLiteral("tabSetup"));
  tabSetup_->setUsesScrollButtons(false);  // all six tabs in view
  // A single folder chooser serves all three "..." buttons; chooseFolder sets its instruction and
  // start folder before each use.
  isFolder_ = new FolderSelect(this);
  tabSetup_->addTab(buildFilesTab(), QStringLiteral("Bestandslocaties"));
  tabSetup_->addTab(buildDefaultsTab(), QStringLiteral("Defaults/Synchro"));
  tabSetup_->addTab(buildSoundTab(), QStringLiteral("Geluid"));
  tabSetup_->addTab(buildTools1Tab(), QStringLiteral("Tools 1"));
  tabSetup_->addTab(buildTools2Tab(), QStringLiteral("Tools 2"));
  // The encoder tab is an empty page with only an object name.
  auto* encoder = new QWidget(tabSetup_);
  encoder->setObjectName(QStringLiteral("tabMP3Encoder"));
  tabSetup_->addTab(encoder, QStringLiteral("MP3-Encoder"));

  QPushButton* cmdSave =
      pictureButton(this, "cmdSave", QStyle::SP_DialogSaveButton, QStringLiteral("Wijzigingen bewaren"));
  QPushButton* cmdExit =
      pictureButton(this, "cmdExit", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  // Save goes through guarded like the folder buttons; exit calls closeWindow directly.
  connect(cmdSave, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
  connect(cmdExit, &QPushButton::clicked, this, &SetupWindow::closeWindow);
  // Save and exit are disabled during a maintenance run, so the window cannot be saved or left
  // with its own buttons while a tool works.
  lockedWhileRunning_ << cmdSave << cmdExit;

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSave);
  buttons->addWidget(cmdExit);
  auto* col = new QVBoxLayout(this);
  col->addWidget(tabSetup_);
  col->addLayout(buttons);

  // Runs after all tabs are built, because load writes into every field they create.
  load();
  // Takes the layout's preferred size but never less than 560 by 420, and fixes it so the window
  // cannot be resized.
  setFixedSize(qMax(560, sizeHint().width()), qMax(420, sizeHint().height()));
}

QWidget* SetupWindow::buildFilesTab() {
  auto* tab = new QWidget(tabSetup_);
  tab->setObjectName(QStringLiteral("tabFiles"));
  txtDataBasePath_ = new QLineEdit(tab);
  txtDataBasePath_->setObjectName(QStringLiteral("txtDataBasePath"));
  txtExportPath_ = new QLineEdit(tab);
  txtExportPath_->setObjectName(QStringLiteral("txtExportPath"));
  QPushButton* cmdPath = dotsButton(tab, "cmdPath");
  QPushButton* cmdExportPath = dotsButton(tab, "cmdExportPath");
  // The folder goes only into the text box; it reaches the settings file when save runs.
  connect(cmdPath, &QPushButton::clicked, this, [this] {
    guarded([this] { chooseFolder(txtDataBasePath_, QStringLiteral("Geef de locatie van de databasebestanden")); });
  });
  connect(cmdExportPath, &QPushButton::clicked, this, [this] {
    guarded([this] { chooseFolder(txtExportPath_, QStringLiteral("Geef de locatie van het exportbestand")); });
  });

  auto* grid = new QGridLayout(tab);
  grid->addWidget(new QLabel(QStringLiteral("Databasepath"), tab), 0, 0);
  grid->addWidget(txtDataBasePath_, 0, 1);
  grid->addWidget(cmdPath, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Exportbestand"), tab), 1, 0);
  grid->addWidget(txtExportPath_, 1, 1);
  grid->addWidget(cmdExportPath, 1, 2);
  // The empty third row takes the spare height, so the two path rows stay at the top.
  grid->setRowStretch(2, 1);
  // Tab goes from each box to its "..." button.
  QWidget::setTabOrder(txtDataBasePath_, cmdPath);
  QWidget::setTabOrder(cmdPath, txtExportPath_);
  QWidget::setTabOrder(txtExportPath_, cmdExportPath);
  return tab;
}

QWidget* SetupWindow::buildDefaultsTab() {
  auto* tab = new QWidget(tabSetup_);
  tab->setObjectName(QStringLiteral("tabDefaults"));

  auto* defaults = new QGroupBox(QStringLiteral("Defaults"), tab);
  // The hour spins hold values from 0 to 999; the cast to qint16 in the handlers below cannot
  // overflow within that range.
  ledClas_ = new LedSpin(3, 0, 999, 1, defaults);
  ledClas_->setObjectName(QStringLiteral("ledClas"));
  ledHits_ = new LedSpin(3, 0, 999, 1, defaults);
  ledHits_->setObjectName(QStringLiteral("ledHits"));
  auto* dg = new QGridLayout(defaults);
  dg->addWidget(new QLabel(QStringLiteral("Aantal uren tussen twee Classics"), defaults), 0, 0);
  dg->addWidget(ledClas_, 0, 1);
  dg->addWidget(new QLabel(QStringLiteral("Aantal uren tussen twee Hits"), defaults), 1, 0);
  dg->addWidget(ledHits_, 1, 1);
  dg->setColumnStretch(2, 1);
  // The hour values reach the record at once.
  connect(ledClas_, &LedSpin::valueChanged, this, [](int v) { settings().classicsGapHours = static_cast<qint16>(v); });
  connect(ledHits_, &LedSpin::valueChanged, this, [](int v) { settings().hitsGapHours = static_cast<qint16>(v); });

  chkLijst_ = new QCheckBox(QStringLiteral("Tracklijst meteen tonen bij het opstarten van het programma"), tab);
  chkLijst_->setObjectName(QStringLiteral("chkLijst"));
  chkLijst_->setToolTip(QStringLiteral("Bij het opstarten van het proggramma meteen de tracklijst tonen"));
  chkExport_ = new QCheckBox(QStringLiteral("Nieuwe tracks automatisch exporteren"), tab);
  chkExport_->setObjectName(QStringLiteral("chkExport"));
  chkExport_->setToolTip(QStringLiteral("Nieuw toegevoegde tracks automatisch exporteren voor export-doeleinden"));
  chkLongExport_ = new QCheckBox(QStringLiteral("Uitgebreide export"), tab);
  chkLongExport_->setObjectName(QStringLiteral("chkLongExport"));
  chkSync_ = new QCheckBox(QStringLiteral("Synchroniseren als MASTER"), tab);
  chkSync_->setObjectName(QStringLiteral("chkSync"));
  chkSync_->setToolTip(QStringLiteral("Synchronisatie gebruiken"));

  // Filled by load only when the stored sync folder is not empty.
  txtSync_ = new QLineEdit(tab);
  txtSync_->setObjectName(QStringLiteral("txtSync"));
  txtSync_->setToolTip(QStringLiteral("Locatie voor synchronisatiebestanden"));
  QPushButton* cmdSync = dotsButton(tab, "cmdSync");
  cmdSync->setToolTip(QStringLiteral("Geef de locatie van de synchronisatiebestanden"));
  connect(cmdSync, &QPushButton::clicked, this, [this] {
    guarded([this] { chooseFolder(txtSync_, QStringLiteral("Geef de locatie van de synchronisatie-bestanden")); });
  });

  auto* sync = new QHBoxLayout;
  sync->addWidget(new QLabel(QStringLiteral("Synchro-locatie"), tab));
  sync->addWidget(txtSync_, 1);
  sync->addWidget(cmdSync);

  auto* col = new QVBoxLayout(tab);
  col->addWidget(defaults);
  col->addWidget(chkLijst_);
  col->addWidget(chkExport_);
  col->addWidget(chkLongExport_);
  col->addWidget(chkSync_);
  col->addLayout(sync);
  col->addStretch();
  return tab;
}

QWidget* SetupWindow::buildSoundTab() {
  auto* tab = new QWidget(tabSetup_);
  tab->setObjectName(QStringLiteral("tabSound"));
  // Shown by load and gathered by bewaar; unlike the device and callback spins, these two have no
  // handler and change only on save.
  ledBuffers_ = new LedSpin(3, 0, 999, 1, tab);
  ledBuffers_->setObjectName(QStringLiteral("ledBuffers"));
  ledBuffSize_ = new LedSpin(6, 0, 999999, 1024, tab);
  ledBuffSize_->setObjectName(QStringLiteral("ledBuffSize"));
  ledCallback_ = new LedText(17, tab);
  ledCallback_->setObjectName(QStringLiteral("ledCallback"));
  ledCallback_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  updCallBack_ = new SpinButton(tab);
  updCallBack_->setObjectName(QStringLiteral("updCallBack"));
  // Three callback modes, 0 to 2, matching the cases in toonCall.
  updCallBack_->setRange(0, 2);
  ledCard_ = new LedText(30, tab);
  ledCard_->setObjectName(QStringLiteral("ledCard"));
  ledCard_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  updCard_ = new SpinButton(tab);
  updCard_->setObjectName(QStringLiteral("updCard"));
  // vulKaart, called from load, widens this to -1..n-1 once the outputs are counted.
  updCard_->setRange(-1, -1);  // until the devices are counted: the default device only

  // The device and the callback mode reach the record at once, so that a
  // player opened afterwards uses them.
  connect(updCallBack_, &SpinButton::stepped, this, [this](int v) {
    // Written to the record before the display is updated, so a player opened after this step uses
    // the mode shown.
    settings().playerCallbackMode = static_cast<qint16>(v);
    toonCall(v);
  });
  connect(updCard_, &SpinButton::stepped, this, [this](int v) {
    settings().playerDevice = static_cast<qint16>(v);
    // name(-1) gives the default output's text and an unknown number gives an empty string, so the
    // display stays consistent with the range set by vulKaart.
    ledCard_->setText(waveout::name(v));
  });

  auto* grid = new QGridLayout(tab);
  // A null spin leaves only the display in the row; the stretch keeps each pair at the left of
  // column 1.
  auto addRow = [&](int row, const QString& label, QWidget* display, QWidget* spin) {
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    line->addWidget(display);
    if (spin) line->addWidget(spin);
    line->addStretch();
    grid->addWidget(new QLabel(label, tab), row, 0);
    grid->addLayout(line, row, 1);
  };
  addRow(0, QStringLiteral("Buffers"), ledBuffers_, nullptr);
  addRow(1, QStringLiteral("Buffergrootte"), ledBuffSize_, nullptr);
  addRow(2, QStringLiteral("Callback-methode"), ledCallback_, updCallBack_);
  addRow(3, QStringLiteral("Geluidskaart"), ledCard_, updCard_);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);
  return tab;
}

QWidget* SetupWindow::buildTools1Tab() {
  auto* tab = new QWidget(tabSetup_);
  tab->setObjectName(QStringLiteral("tabTools1"));
  QPushButton* cmdWis = pictureButton(tab, "cmdWis", QStyle::SP_TrashIcon, {});
  QPushButton* cmdIndex = pictureButton(tab, "cmdIndex", QStyle::SP_BrowserReload, {});
  QPushButton* cmdTAG =
      pictureButton(tab, "cmdTAG", QStyle::SP_FileDialogListView, QStringLiteral("TAG-Database heropbouwen "));

  auto* progress = new QGroupBox(QStringLiteral("Vooruitgang"), tab);
  barStat_ = new QProgressBar(progress);
  barStat_->setObjectName(QStringLiteral("barStat"));
  // Starts at 0 to 100 only as a resting state; the first progress report of a run replaces the
  // maximum with the tool's total.
  barStat_->setRange(0, 100);
  barStat_->setValue(0);
  (new QVBoxLayout(progress))->addWidget(barStat_);

  connectTool(cmdWis, maintenance::Tool::Wipe);
  connectTool(cmdIndex, maintenance::Tool::Renumber);
  // The TAG rebuild has its own entry point rather than a maintenance::Tool, so it is wired here
  // and added to the lock list by hand instead of through connectTool.
  connect(cmdTAG, &QPushButton::clicked, this, [this] {
    runLocked([](const maintenance::Progress& gauge) {
      // The database folder is read from the record when the button is clicked, not when the
      // window is built.
      maintenance::runTagRebuild(settings().databaseFolder, gauge);
    });
  });
  lockedWhileRunning_ << cmdTAG;

  auto* col = new QVBoxLayout(tab);
  col->addWidget(toolFrame(QStringLiteral("Wis Database"), cmdWis,
                           QStringLiteral("Met deze functie maakt U de complete Quarnel Database leeg. Er bestaat "
                                          "geen mogelijkheid om dit ongedaan te maken nadat U dit gedaan hebt !"),
                           tab));
  col->addWidget(toolFrame(QStringLiteral("Hernummer tracks"), cmdIndex,
                           QStringLiteral("Met deze functie hernummert U de interne trackindex van de Quarnel "
                                          "Database. Wanneer U dit doet moet U Uw playlists opnieuw genereren !"),
                           tab));
  col->addWidget(toolFrame(QStringLiteral("TAG-Database heropbouwen"), cmdTAG,
                           QStringLiteral("Met deze functie vernieuwt U de TAG-Database, daardoor zullen ook de "
                                          "Tags in de quarnel-database worden aangepast."),
                           tab));
  col->addWidget(progress);
  col->addStretch();
  return tab;
}

QWidget* SetupWindow::buildTools2Tab() {
  auto* tab = new QWidget(tabSetup_);
  tab->setObjectName(QStringLiteral("tabTools2"));
  // Both reset buttons go through connectTool, which also adds them to lockedWhileRunning_.
  QPushButton* cmdResetAantal = pictureButton(tab, "cmdResetAantal", QStyle::SP_MediaSkipBackward, {});
  QPushButton* cmdResetLaatst = pictureButton(tab, "cmdResetLaatst", QStyle::SP_DialogResetButton, {});
  connectTool(cmdResetAantal, maintenance::Tool::ResetCounters);
  connectTool(cmdResetLaatst, maintenance::Tool::ResetDates);

  auto* col = new QVBoxLayout(tab);
  col->addWidget(toolFrame(
      QStringLiteral("Reset Aantal keer gedraaid"), cmdResetAantal,
      QStringLiteral("Met deze functie kan U de tellers die bijhouden hoevaak een track gedraaid werd terug op nul "
                     "zetten. Dit kan handig zijn wanneer U grote format-aanpassingen gedaan hebt. Dit kan niet "
                     "ongedaan gemaakt worden !"),
      tab));
  col->addWidget(toolFrame(
      QStringLiteral("Reset Laatst Gedraaid data"), cmdResetLaatst,
      QStringLiteral("Met deze functie kan U de datum waarop een track voor het laatst gedraaid werd laten "
                     "resetten. Dit kan handig zijn wanneer U grote format-aanpassingen gedaan hebt. Dit kan niet "
                     "ongedaan gemaakt worden !"),
      tab));
  col->addStretch();
  return tab;
}

void SetupWindow::load() {
  const Settings& s = settings();
  // Each load opens on the first tab.
  tabSetup_->setCurrentIndex(0);
  // Counted before updCard_ gets its value, so the stored device number lies inside the spin's
  // range when it is set below.
  vulKaart();
  txtDataBasePath_->setText(s.databaseFolder);
  txtExportPath_->setText(s.exportFolder);
  // Loading shows the record; it is not a change of the record.
  for (LedSpin* l : {ledBuffers_, ledBuffSize_, ledClas_, ledHits_}) l->blockSignals(true);
  ledBuffers_->setValue(s.playerBufferCount);
  ledBuffSize_->setValue(s.playerBufferSize);
  ledCard_->setText(waveout::name(s.playerDevice));
  // A stored mode outside 0..2 leaves the callback display unchanged.
  toonCall(s.playerCallbackMode);
  ledClas_->setValue(s.classicsGapHours);
  ledHits_->setValue(s.hitsGapHours);
  for (LedSpin* l : {ledBuffers_, ledBuffSize_, ledClas_, ledHits_}) l->blockSignals(false);
  // The spins start where the displays stand, so that the first step moves
  // from the device and mode shown.
  updCard_->setValue(s.playerDevice);
  updCallBack_->setValue(s.playerCallbackMode);
  chkExport_->setChecked(s.exportNewTracks);
  chkLongExport_->setChecked(s.extendedExport);
  chkSync_->setChecked(s.syncEnabled);
  chkLijst_->setChecked(s.showListAtStartup);
  // An empty stored folder leaves the box as it is, which is empty on the first load.
  if (!s.syncFolder.isEmpty()) txtSync_->setText(s.syncFolder);
}

void SetupWindow::vulKaart() {
  // With three outputs the range becomes -1..2, where -1 is the default output.
  const int n = waveout::count();
  if (n != 0) {
    updCard_->setRange(-1, n - 1);
  } else {
    // With no outputs the range keeps its earlier value, -1..-1 on the first load, so only the
    // default output can be chosen.
    msg::box(QStringLiteral("Kan geen geluidskaart vinden !"), msg::Icon::Exclamation, msg::Buttons::Ok,
             QStringLiteral("Foutmelding"));
  }
}

void SetupWindow::toonCall(int mode) {
  switch (mode) {
    case 0: ledCallback_->setText(QStringLiteral("Windows")); break;
    case 1: ledCallback_->setText(QStringLiteral("Callback")); break;
    case 2: ledCallback_->setText(QStringLiteral("Thread")); break;
    default: break;
  }
}

// Used by all three folder boxes; the chosen folder goes only into the given box.
void SetupWindow::chooseFolder(QLineEdit* box, const QString& instruction) {
  isFolder_->setInstruction(instruction);
  // An empty box starts the chooser in the program folder; otherwise the box's own text is the
  // start folder.
  isFolder_->setStartFolder(box->text().isEmpty() ? fileutil::programFolder() : box->text());
  // Cancelling the chooser leaves the box untouched.
  if (!isFolder_->choose()) return;
  // A folder with a line break is refused here as well as in save, so a chosen folder cannot bring
  // a line break into the box.
  if (holdsLineBreak(isFolder_->chosenFolder())) {
    msg::box(kLineBreakRefused, msg::Icon::Exclamation, msg::Buttons::Ok, QStringLiteral("Foutmelding"));
    return;
  }
  box->setText(isFolder_->chosenFolder());
}

void SetupWindow::bewaar() {
  // The device, callback mode and hour values are not gathered here; they already stand in the
  // settings record passed to writeSetup.
  SetupValues v;
  v.databasePath = txtDataBasePath_->text();
  v.exportPath = txtExportPath_->text();
  v.buffers = ledBuffers_->value();
  v.bufferSize = ledBuffSize_->value();
  v.autoExport = chkExport_->isChecked();
  v.longExport = chkLongExport_->isChecked();
  v.synchro = chkSync_->isChecked();
  v.showList = chkLijst_->isChecked();
  v.syncFolder = txtSync_->text();
  writeSetup(settingsFilePath(), v, settings());
}

void SetupWindow::save() {
  // A line break would split the settings file: refused before anything is written.
  for (QLineEdit* box : {txtDataBasePath_, txtExportPath_, txtSync_}) {
    if (holdsLineBreak(box->text())) {
      msg::box(kLineBreakRefused, msg::Icon::Exclamation, msg::Buttons::Ok, QStringLiteral("Foutmelding"));
      box->setFocus();
      return;
    }
  }
  // Runs only when all three boxes are free of line breaks.
  bewaar();
  msg::box(QStringLiteral("Start het programma opnieuw !"), msg::Icon::Exclamation, msg::Buttons::Ok,
           QStringLiteral("Herstarten"));
}

void SetupWindow::connectTool(QPushButton* button, maintenance::Tool tool) {
  // Added to the lock list before being wired, so every tool button is disabled during any run.
  lockedWhileRunning_ << button;
  // The tool is captured by value, so each button keeps its own tool; the database folder is read
  // at click time.
  connect(button, &QPushButton::clicked, this, [this, tool] {
    runLocked([tool](const maintenance::Progress& gauge) {
      maintenance::runTool(tool, settings().databaseFolder, gauge);
    });
  });
}

void SetupWindow::runLocked(const std::function<void(const maintenance::Progress&)>& work) {
  // A second run cannot start while one is in progress, for example through a click handled during
  // processEvents.
  if (running_) return;
  running_ = true;
  // Cleared at the start, so a stop request left by an earlier run cannot end the new one.
  stopRequested_ = false;
  for (QWidget* w : lockedWhileRunning_) w->setEnabled(false);
  guarded([&] {
    // The progress callback is called by the tool with done and total counts; its return value
    // tells the tool whether to go on.
    work([this](qint64 done, qint64 total) {
      // The total is clamped to the int range of QProgressBar: a total of 5,000,000,000 gives a
      // maximum of 2,147,483,647.
      const int max = static_cast<int>(qMin<qint64>(total, std::numeric_limits<int>::max()));
      // The range is changed only when the maximum differs, so most reports only move the value.
      if (barStat_->maximum() != max) barStat_->setRange(0, max);
      // done is clamped to the maximum, so a count past the total shows a full bar.
      barStat_->setValue(static_cast<int>(qMin<qint64>(done, max)));
      // Lets clicks and close events be handled during the run; a close then sets stopRequested_
      // through closeEvent.
      QApplication::processEvents();
      // Returns false once a close has asked for a stop, so the tool ends after its current batch.
      return !stopRequested_;
    });
  });
  // Runs after guarded returns, so the buttons are enabled again and running_ is cleared even when
  // the work ended early.
  for (QWidget* w : lockedWhileRunning_) w->setEnabled(true);
  running_ = false;
  // A close that was ignored during the run is carried out here, after the lock is lifted and
  // running_ is false, so closeEvent now lets it through.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    closeWindow();
  }
}

// Closes through the registry under the setup window's name instead of closing this widget itself.
void SetupWindow::closeWindow() {
  // Inside the main window the frame closes, and the window with it.
  WindowRegistry::instance().close(wnd::kSetup);
}

void SetupWindow::closeEvent(QCloseEvent* e) {
  // Only a close during a run is deferred; any other close goes to the base class.
  if (running_) {
    // A run ends cleanly after its current batch; the window closes then.
    stopRequested_ = true;
    closeAfterRun_ = true;
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void SetupWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // fixChildFrame runs only on the first show; later shows skip it.
  if (framed_) return;
  framed_ = true;
  fixChildFrame(this);
}
