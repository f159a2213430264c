/*
 * Runs the audio import window: it builds the wizard controls, opens the track, reference and tag
 * databases and the sync journal, and reacts to the user step by step. A chosen method and its
 * remembered folder fill the file list, and clicking a file previews its tag. Entering steps 3 to
 * 5 fixes the source folder and checks the settings and the destination, and sends the wizard back
 * on failure. Start gathers the files and settings into one ImportRun and drives it in place,
 * showing progress through callbacks. started_, completed_, run_ and closeAfterRun_ together
 * decide which buttons work and whether a close waits for the run.
 */
#include "fileimport/AudioImportWindow.h"

#include "data/Databases.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TrackRules.h"
#include "fileimport/FolderTree.h"
#include "fileimport/ImportRun.h"
#include "fileimport/ImportWizard.h"
#include "fileimport/SoundFolder.h"
#include "fileimport/StepChecks.h"
#include "widgets/DriveList.h"
#include "widgets/ErrorReport.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/NativeName.h"
#include "widgets/NumberKeyFilter.h"
#include "core/Settings.h"
#include "widgets/ChildFrame.h"
#include "widgets/FolderSelect.h"
#include "widgets/LookupCombo.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <limits>

using audioimport::Method;

namespace {

// Also the window title, which the connection holder is given as its name.
const QString kTitle = QStringLiteral("Importeren van geluidsbestanden");

// Index into chosen_: WAV uses slot 0 and every other method slot 1.
int slot(Method m) { return m == Method::Wav ? 0 : 1; }

// Only MPEG asks for the MPEG kind; WAV reads with FileKind::Any.
sound::FileKind kindOf(Method m) { return m == Method::Mpeg ? sound::FileKind::Mpeg : sound::FileKind::Any; }

LookupCombo::Loader namesOf(const Database& ref, refnames::List list) {
  // The loader captures the database by reference and reads its names afresh each time it is
  // called, in name order, each item with an empty second field.
  return [&ref, list] {
    QVector<LookupCombo::Item> items;
    for (const refnames::Entry& e : refnames::inNameOrder(ref, list)) items.append({e.name, {}});
    return items;
  };
}

}  // namespace

AudioImportWindow::AudioImportWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kAudioImport);
  setWindowTitle(kTitle);
  c_ = buildAudioImportControls(this);

  // The load: the databases, the journal when synchronisation is on and it is there.
  const Settings& s = settings();
  // The three database files come from the folder set in the settings.
  tracks_ = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
  reference_ = dbfiles::open(s.databaseFolder, schema::DbFile::Reference);
  tagBase_ = dbfiles::open(s.databaseFolder, schema::DbFile::TagBase);
  journal_ = syncjournal::open(syncjournal::Writer::Other, s);
  // The holder is asked for the four databases and for whether a run is going.
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(),
      ownconnections::Holder::Hooks{
          [this] { return QList<Database>{tracks_, reference_, tagBase_, journal_.database()}; },
          [this] { return running(); }, {}});
  c_.cobTaal->setLoader(namesOf(reference_, refnames::List::Languages));
  c_.cobTempo->setLoader(namesOf(reference_, refnames::List::Tempos));
  c_.cobGenre->setLoader(namesOf(reference_, refnames::List::Genres));
  // The year, mix and hours boxes accept only numeral keys.
  for (QLineEdit* box : {c_.txtJaar, c_.txtMix, c_.txtUren}) NumberKeyFilter::install(box, numeralChars());

  // The folder lists open on their drive, at the current folder, with nothing chosen.
  for (auto [drive, tree] : {std::pair{c_.drvWAV, c_.dirWAV}, std::pair{c_.drvMP3, c_.dirMP3}}) {
    // Each tree starts at its drive's root and shows the current folder; chosen_ stays empty until
    // the user picks a folder.
    tree->setRoot(drive->root());
    tree->showFolder(QDir::currentPath());
  }
  connectHandlers();
  updateButtons();
  // At least 720 by 480, and fixed so the window cannot be resized.
  setFixedSize(sizeHint().expandedTo(QSize(720, 480)));
  c_.optImportMethod0->setFocus(Qt::OtherFocusReason);
}

AudioImportWindow::~AudioImportWindow() = default;

int AudioImportWindow::fileCount() const { return c_.File1->count(); }

void AudioImportWindow::connectHandlers() {
  // Wraps a step in guarded and ignores whatever arguments the signal carries.
  auto handler = [this](auto step) { return [this, step](auto&&...) { guarded([&] { step(); }); }; };
  // toggled fires for both buttons of a change; only the one turning on acts, so a switch calls
  // methodChosen once.
  connect(c_.optImportMethod0, &QRadioButton::toggled, this, [this](bool on) {
    if (on) guarded([this] { methodChosen(Method::Wav); });
  });
  connect(c_.optImportMethod1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) guarded([this] { methodChosen(Method::Mpeg); });
  });
  // A drive that cannot be read leaves its folder list as it was, without a message.
  connect(c_.drvWAV, &DriveList::driveChanged, this, [this](const QString& root) { c_.dirWAV->setRoot(root); });
  connect(c_.drvMP3, &DriveList::driveChanged, this, [this](const QString& root) { c_.dirMP3->setRoot(root); });
  connect(c_.dirWAV, &FolderTree::folderChosen, this,
          [this](const QString& f) { guarded([&] { folderChosen(Method::Wav, f); }); });
  connect(c_.dirMP3, &FolderTree::folderChosen, this,
          [this](const QString& f) { guarded([&] { folderChosen(Method::Mpeg, f); }); });
  // selecting_ is set while the run moves the current row, so the run's own tag display is not
  // replaced by a fresh preview; a negative row comes from a cleared list.
  connect(c_.File1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!selecting_ && row >= 0) guarded([&] { preview(row); });
  });
  // A click on the row that is already current does not change the row, so this handler previews
  // it again.
  connect(c_.File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    guarded([&] { preview(c_.File1->row(item)); });
  });
  connect(c_.optCopy, &QRadioButton::toggled, this, [this](bool on) { c_.fraDoel->setVisible(on); });
  connect(c_.cmdDest, &QPushButton::clicked, this, handler([this] { chooseDestination(); }));
  connect(c_.cmdStart, &QPushButton::clicked, this, handler([this] { start(); }));
  // Stop does nothing when no run exists.
  connect(c_.cmdStop, &QPushButton::clicked, this, [this] {
    if (run_) run_->requestStop();
  });
  connect(c_.wizard, &ImportWizard::stepChange, this, [this](int step) { guarded([&] { stepChange(step); }); });
  connect(c_.wizard, &ImportWizard::finishClicked, this, handler([this] { finish(); }));
  connect(c_.wizard, &ImportWizard::cancelClicked, this, [this] { closeWindow(); });
}

// --- Step 2: the files ---

void AudioImportWindow::methodChosen(Method m) {
  method_ = m;
  // The file list belongs to the method: its own folder, or nothing yet.
  listFolder(chosen_[slot(m)]);
  updateButtons();
}

void AudioImportWindow::folderChosen(Method m, const QString& folder) {
  chosen_[slot(m)] = folder;
  // A folder for the other method is only remembered; it fills the list when that method is chosen
  // again.
  if (m != method_) return;
  listFolder(folder);
  (m == Method::Wav ? c_.lblAantalWav : c_.lblAantalMP3)
      ->setText(QStringLiteral("Aantal gevonden bestanden : %1").arg(fileCount()));
  updateButtons();
}

void AudioImportWindow::listFolder(const QString& folder) {
  // listed_ records the folder the list came from, so previews join file names with that folder
  // even after the other method's folder changes.
  listed_ = folder;
  c_.File1->clear();
  // Each file shown by its readable name on one line; the name on disk, every
  // byte kept, beside it.
  for (const QString& name : audioimport::soundFiles(folder, method_)) {
    auto* item = new QListWidgetItem(sound::plainText(audioimport::storedName(name)), c_.File1);
    item->setData(Qt::UserRole, name);
  }
}

// Returns the on-disk name stored in the item's user data; row must be in range, because item()
// gives null outside it.
QString AudioImportWindow::fileName(int row) const { return c_.File1->item(row)->data(Qt::UserRole).toString(); }

void AudioImportWindow::preview(int row) {
  if (row < 0 || row >= fileCount()) return;
  // ainfo_ keeps the loaded info between previews.
  ainfo_.load(fileutil::join(listed_, fileName(row)), kindOf(method_));
  showTag(ainfo_);
}

void AudioImportWindow::showTag(const sound::AudioInfo& info) {
  c_.lblUitv->setText(info.artist());
  c_.lblTitel->setText(info.title());
  c_.lblJaar->setText(QString::number(info.year()));
  c_.lblGenre->setText(info.genre());
}

// --- The steps ---

void AudioImportWindow::stepChange(int step) {
  switch (step) {
    case 2:
      // Only the frame of the chosen method shows on step 2.
      c_.fraWAV1->setVisible(method_ == Method::Wav);
      c_.fraMpeg1->setVisible(method_ == Method::Mpeg);
      break;
    case 3: {
      const QString folder = chosen_[slot(method_)];
      // E.g. "D:/Muziek" becomes "D:/Muziek/" and "D:/Muziek/" stays as it is; an empty choice
      // becomes "/".
      sourceFolder_ = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
      break;
    }
    case 4: enterSettingsCheck(); break;
    case 5: enterDestinationCheck(); break;
    default: break;
  }
  updateButtons();
}

void AudioImportWindow::enterSettingsCheck() {
  audioimport::SettingsTexts t{c_.txtSep->text(),    c_.cobTaal->currentText(), c_.cobGenre->currentText(),
                               c_.cobTempo->currentText(), c_.txtJaar->text(),   c_.txtUren->text(),
                               c_.txtMix->text()};
  // checkSettings may rewrite t.mix, and the box takes that value back whether or not the check
  // fails.
  const std::optional<audioimport::StepFailure> failed = audioimport::checkSettings(t);
  c_.txtMix->setText(t.mix);
  if (!failed) return;
  msg::exclamation(failed->text, failed->title);
  // A failure sends the wizard back to step 3 and focuses the widget whose object name the failure
  // gives, which is why the layout names its fields.
  c_.wizard->goToStep(3);
  if (auto* field = findChild<QWidget*>(failed->focus)) field->setFocus(Qt::OtherFocusReason);
}

void AudioImportWindow::enterDestinationCheck() {
  if (c_.optCopy->isChecked()) {
    // Only a copy run needs its destination checked against the source; a failure goes back to
    // step 4.
    if (const auto failed = audioimport::checkDestination(c_.txtDest->text(), sourceFolder_)) {
      msg::exclamation(failed->text, failed->title);
      c_.wizard->goToStep(4);
    }
  }
  // The count and the bar start at the number of listed files.
  c_.ledAantal->display(fileCount());
  c_.barAantal->setRange(0, fileCount());
  c_.barAantal->setValue(0);
  // Start stays off once a run has started in this window.
  c_.cmdStart->setEnabled(!started_);
}

void AudioImportWindow::updateButtons() {
  const int step = c_.wizard->step();
  // Step 2 needs at least one listed file to go on; the other steps go on until the last, so with
  // 5 steps Next is off on step 5.
  const bool next = step == 2 ? fileCount() > 0 : step < c_.wizard->stepCount();
  // Once a run has started, neither Next nor Back works again.
  c_.wizard->nextButton()->setEnabled(next && !started_);
  c_.wizard->backButton()->setEnabled(step > 1 && !started_);
  // Finish works only after a run has completed, and Cancel only until then.
  c_.wizard->finishButton()->setEnabled(completed_);
  c_.wizard->cancelButton()->setEnabled(!completed_);
}

void AudioImportWindow::chooseDestination() {
  FolderSelect isFolder;
  isFolder.setInstruction(QStringLiteral("Geef een doelbestemming op"));
  // Cancelling the dialog leaves the box as it was.
  if (isFolder.choose()) c_.txtDest->setText(isFolder.chosenFolder());
}

// --- The run ---

audioimport::RunSettings AudioImportWindow::runSettings() const {
  audioimport::RunSettings s;
  s.method = method_;
  s.sourceFolder = sourceFolder_;
  s.separator = c_.txtSep->text();
  s.namesFromTag = c_.chkID3Tag->isChecked();
  s.genreFromTag = c_.chkID3Genre->isChecked();
  s.yearFromTag = c_.chkID3Jaar->isChecked();
  s.language = c_.cobTaal->currentText();
  s.tempo = c_.cobTempo->currentText();
  s.genre = c_.cobGenre->currentText();
  // No digits give year 0, and the value is cast to qint16.
  s.year = static_cast<qint16>(audioimport::digitsValue(c_.txtJaar->text()).value_or(0));
  const std::optional<qint64> hours = audioimport::digitsValue(c_.txtUren->text());
  // Hours are set only when the digits fit in qint16, up to 32767; a larger value or no digits
  // leaves s.hours at its default.
  if (hours && *hours <= std::numeric_limits<qint16>::max()) s.hours = static_cast<qint16>(*hours);
  s.mix = static_cast<qint32>(audioimport::digitsValue(c_.txtMix->text()).value_or(0));
  // Hits give code 0, Classics 1 and Bewaartracks 2.
  s.category = track::categoryCode(c_.optHits->isChecked() ? 0 : c_.optClass->isChecked() ? 1 : 2);
  s.copy = c_.optCopy->isChecked();
  // A copy run writes to the cleaned destination; otherwise the destination is the source folder
  // itself.
  s.destination = s.copy ? QDir::cleanPath(c_.txtDest->text()) : sourceFolder_;
  return s;
}

void AudioImportWindow::start() {
  if (started_) return;  // one run per window
  // Without copying, the destination box shows the source folder.
  if (!c_.optCopy->isChecked()) c_.txtDest->setText(sourceFolder_);
  QStringList files;
  // The run gets the on-disk names in list order, which matches the rows that fileSelected moves
  // to.
  for (int i = 0; i < fileCount(); ++i) files << fileName(i);
  const Settings& s = settings();
  const audioimport::RunDatabases dbs{&tracks_, &reference_, &tagBase_, &journal_};
  // Before the run counts as running (its hold would keep the take-over
  // out). A refusal is told once, as every error of a step, and no file is
  // walked; Start stays for a run once its cause has gone.
  audioimport::takeForWriting(dbs);
  run_ = std::make_unique<audioimport::ImportRun>(runSettings(), files, dbs,
                                                  audioimport::ExportChoice{s.exportNewTracks, s.extendedExport});
  // Set before the run so that the step buttons lock at once.
  started_ = true;
  c_.cmdStart->setEnabled(false);
  c_.cmdStop->setEnabled(true);
  updateButtons();

  audioimport::RunDisplay show;
  show.fileSelected = [this](int index, const sound::AudioInfo& info) {
    // The row change made here must not start a preview, because the run shows its own tag info
    // just after.
    selecting_ = true;
    c_.File1->setCurrentRow(index);
    selecting_ = false;
    showTag(info);
  };
  show.copying = [this](const QString& source, const QString& target) {
    c_.lblBronBestand->setText(fileutil::readableName(source));
    c_.lblDoelbestand->setText(fileutil::readableName(target));
  };
  show.fileCounted = [this] {
    // Each counted file lowers the remaining count by one and moves the bar up by one.
    c_.ledAantal->display(c_.ledAantal->intValue() - 1);
    c_.barAantal->setValue(c_.barAantal->value() + 1);
  };
  // Between files user input is handled, so Stop and a close can reach the running loop; repaint
  // lets through only events that are not user input.
  show.yield = [] { QCoreApplication::processEvents(); };
  show.repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  show.finished = [this] {
    c_.lblBronBestand->setText(QStringLiteral("KLAAR !"));
    c_.lblDoelbestand->setText(QStringLiteral(" "));
  };

  bool completed = false;
  // Runs on a normal return and also when run() throws; in that case completed stays false, so
  // Finish stays off and Cancel gets the focus.
  const auto done = qScopeGuard([&] {
    // Dropping the run lets closeEvent accept a close again.
    run_.reset();
    completed_ = completed;
    if (completed) c_.cmdStop->setEnabled(false);
    updateButtons();
    // The keyboard goes on with what is left: Finish after a normal end, else Cancel.
    (completed ? c_.wizard->finishButton() : c_.wizard->cancelButton())->setFocus(Qt::OtherFocusReason);
    // A close asked for during the run takes effect now.
    if (closeAfterRun_) closeWindow();
  });
  completed = run_->run(show);
}

void AudioImportWindow::finish() {
  // Bewaartracks ends without a message.
  if (c_.optHits->isChecked())
    msg::info(QStringLiteral("Importeren van geluidsbestanden is voltooid, U vindt de bestanden bij de Hits"),
              QStringLiteral("Import voltooid"));
  else if (c_.optClass->isChecked())
    msg::info(QStringLiteral("Importeren van geluidsbestanden is voltooid, U vindt de bestanden bij de Classics"),
              QStringLiteral("Import voltooid"));
  closeWindow();
}

// --- Closing ---

void AudioImportWindow::closeWindow() {
  // Inside the main window the frame closes, and the window with it.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
    frame->close();
  else
    close();
}

void AudioImportWindow::closeEvent(QCloseEvent* e) {
  // While a run exists the close is refused and remembered; the cleanup in start closes the window
  // once the run returns.
  if (run_) {
    // The run ends after the file at hand; the window closes then.
    run_->requestStop();
    closeAfterRun_ = true;
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void AudioImportWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The child frame is fixed only on the first show.
  if (framed_) return;
  framed_ = true;
  fixChildFrame(this);
}

QWidget* createAudioImportWindow() { return new AudioImportWindow; }
