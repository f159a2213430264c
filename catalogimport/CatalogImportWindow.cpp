/*
 * A dialog that reads a CD catalogue, old or new format, into work databases copied from templates
 * in the program's temp folder. It shows the new tracks and duplicates on two review tabs, each
 * with its own preview player, and hands the import itself to run functions set through
 * setImportRuns. User actions run through guarded, and a RunGuard marks reading or importing as
 * busy. While it is busy, controls are locked, a second reading is refused, and a close request
 * asks the work to stop, closing the window once it ends.
 */
#include "catalogimport/CatalogImportWindow.h"

#include "catalogimport/CatalogueReading.h"
#include "catalogimport/PreviewPlayer.h"
#include "catalogimport/WorkListModel.h"
#include "data/Databases.h"
#include "data/SyncJournal.h"
#include "core/CataloguePath.h"
#include "widgets/DriveList.h"
#include "core/Drives.h"
#include "widgets/ErrorReport.h"
#include "core/FileCopy.h"
#include "core/FileUtility.h"
#include "catalogreader/JetTable.h"
#include "core/MediumPath.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "sound/AudioInfo.h"
#include "widgets/Centring.h"
#include "widgets/FolderSelect.h"
#include "widgets/ScreenRows.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTimer>

using catalogue::Format;

namespace {

// The back and forward buttons move a preview by this many ms, clamped to the track.
constexpr qint64 kSeekMs = 10000;
// On a new destination drive, a folder is made for each of these decades if it is missing.
const char* const kDecades[] = {"1950", "1960", "1970", "1980", "1990", "2000"};

// Index into work_ and gridWork_: Old goes to 0, New to 1.
int slot(Format f) { return f == Format::Old ? 0 : 1; }

// Shared by every window: first is the old-format import run, second the new-format one. An empty
// function makes Start do nothing.
std::pair<CatalogImportWindow::ImportRun, CatalogImportWindow::ImportRun>& importRuns() {
  static std::pair<CatalogImportWindow::ImportRun, CatalogImportWindow::ImportRun> runs;
  return runs;
}

// The parent used when none is given: the top-level widget named frmMain, or none when there is no
// such widget.
QWidget* mainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain")) return w;
  return nullptr;
}

void unreadable(const QString& path) {
  msg::exclamation(QStringLiteral("De catalogus kan niet gelezen worden:\n") + path, QStringLiteral("Foutmelding"));
}

// The root of the drive holding a file: the listed drive, else its volume.
QString mediumRoot(const QString& file) {
  // A drive the drive list knows takes precedence. Otherwise the root of the volume QStorageInfo
  // finds for the path is used.
  const QString listed = drives::rootHolding(file);
  return listed.isEmpty() ? QStorageInfo(file).rootPath() : listed;
}

void removeIfThere(const QString& path) {
  // Only a file or a symlink is removed; a folder of the same name is left alone.
  if (QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) QFile::remove(path);
}

}  // namespace

void CatalogImportWindow::setImportRuns(ImportRun oldFormat, ImportRun newFormat) {
  importRuns() = {std::move(oldFormat), std::move(newFormat)};
}

CatalogImportWindow::CatalogImportWindow(QWidget* parent)
    : QWidget(parent ? parent : mainWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(wnd::kCatalogImport);
  setWindowTitle(QStringLiteral("Importeren vanaf CD-ROM"));
  c_ = buildImportControls(this);

  // The load: the temporary catalogue copies go, the work lists start empty,
  // the databases open; no track row is read.
  removeIfThere(fileutil::join(tempFolder(), QStringLiteral("kelvasto.mdb")));
  removeIfThere(fileutil::join(tempFolder(), QStringLiteral("index.mdb")));
  // Throws DbError when a template is missing or cannot be copied, so construction fails before
  // any database opens.
  replaceWorkFiles();
  openDatabases();
  // The hooks give the holder this window's four connections and whether work is running.
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(), ownconnections::Holder::Hooks{
                         [this] { return QList<Database>{tracks_, reference_, tags_, sync_.database()}; },
                         [this] { return guard_.busy(); }, {}});

  const Settings& s = settings();
  // One preview player per review tab, each configured from the settings.
  for (auto& p : players_) {
    p = createPreviewPlayer(this);
    p->configure(s.playerCallbackMode, s.playerBufferCount, s.playerBufferSize, s.playerDevice);
  }
  c_.cobType->setCurrentIndex(0);
  state().importType = 0;
  showFormat(true);

  // Each start and end of guarded work locks or frees the controls through guardChanged.
  guard_.onChange([this](bool working, RunGuard::Work w) { guardChanged(working, w); });
  connectHandlers();
  const QSize hint = sizeHint();
  // At least 546 by 363, larger if the layout asks for more.
  setFixedSize(qMax(546, hint.width()), qMax(363, hint.height()));
  // Over the middle of the main window (or of the screen) when first shown.
  centreOnFirstShow(this, CentreOn::Parent);
}

CatalogImportWindow::~CatalogImportWindow() = default;

QString CatalogImportWindow::tempFolder() const { return fileutil::join(fileutil::programFolder(), QStringLiteral("temp")); }

// Each format gets a fresh work file copied from its template, so the lists start empty.
void CatalogImportWindow::replaceWorkFiles() {
  for (Format f : {Format::Old, Format::New}) {
    const QString clean = fileutil::join(tempFolder(), catalogue::templateFile(f));
    const QString work = fileutil::join(tempFolder(), catalogue::workFile(f));
    if (!fileutil::fileExists(clean))
      throw DbError(DbErrorKind::Missing, QStringLiteral("Het bestand %1 bestaat niet.").arg(clean));
    // A journal left beside the old work file would be read into the new one.
    for (const QString& leftover : {work, work + QStringLiteral("-wal"), work + QStringLiteral("-shm")})
      removeIfThere(leftover);
    const filecopy::Outcome o = filecopy::copy(clean, work, tempFolder());
    if (!o.ok()) throw DbError(DbErrorKind::ReadOnly, o.error);
  }
}

void CatalogImportWindow::openDatabases() {
  for (Format f : {Format::Old, Format::New}) {
    const QString path = fileutil::join(tempFolder(), catalogue::workFile(f));
    const QStringList tables{catalogue::newTracksTable(f), catalogue::dupesTable()};
    // Two connections to the same work file: work_ is used for filing, gridWork_ for the grid
    // models.
    work_[slot(f)] = Database::open(path, tables);
    gridWork_[slot(f)] = Database::open(path, tables);
  }
  c_.ok.rowsOld->setTable(gridWork_[0], catalogue::newTracksTable(Format::Old));
  c_.dupe.rowsOld->setTable(gridWork_[0], catalogue::dupesTable());
  c_.ok.rowsNew->setTable(gridWork_[1], catalogue::newTracksTable(Format::New));
  c_.dupe.rowsNew->setTable(gridWork_[1], catalogue::dupesTable());

  const Settings& s = settings();
  tracks_ = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
  reference_ = dbfiles::open(s.databaseFolder, schema::DbFile::Reference);
  tags_ = dbfiles::open(s.databaseFolder, schema::DbFile::TagBase);
  sync_ = syncjournal::open(syncjournal::Writer::Other, s);
  state().syncOpen = sync_.kept();
}

const Database& CatalogImportWindow::workDatabase(Format f) const { return work_[slot(f)]; }

bool CatalogImportWindow::oldFormat() const { return c_.optOud->isChecked(); }

void CatalogImportWindow::connectHandlers() {
  // Wraps a member function into a slot that runs it through guarded.
  auto handler = [this](void (CatalogImportWindow::*step)()) {
    return [this, step] { guarded([this, step] { (this->*step)(); }); };
  };
  connect(c_.optOud, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    showFormat(true);
    state().useChosenCatalogue = false;
  });
  connect(c_.optNieuw, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    showFormat(false);
    state().useChosenCatalogue = false;  // a drive change reads that drive's own catalogue
  });
  connect(c_.drive1, &DriveList::driveChanged, this, handler(&CatalogImportWindow::sourceDriveChanged));
  connect(c_.drive1, &DriveList::driveChosenAgain, this, handler(&CatalogImportWindow::sourceDriveChosenAgain));
  connect(c_.drive2, &DriveList::driveChanged, this, handler(&CatalogImportWindow::destinationDriveChanged));
  connect(c_.cmdAdvanced, &QPushButton::clicked, this, handler(&CatalogImportWindow::advanced));
  connect(c_.cmdPath, &QPushButton::clicked, this, handler(&CatalogImportWindow::choosePath));
  connect(c_.cobType, &QComboBox::activated, this,
          [this](int i) { state().importType = static_cast<qint16>(c_.cobType->itemData(i).toInt()); });
  connect(c_.cmdStart, &QPushButton::clicked, this, handler(&CatalogImportWindow::start));
  connect(c_.cmdAnnuleer, &QPushButton::clicked, this, handler(&CatalogImportWindow::leave));
  // A tab chosen by mouse or keyboard stops both previews.
  connect(c_.tabImport, &QTabWidget::tabBarClicked, this, [this] { guarded([this] { stopPlayers(); }); });
  connect(c_.tabImport, &QTabWidget::currentChanged, this, [this](int tab) {
    guarded([this] { stopPlayers(); });
    focusTab(tab);
  });
  connectReview(OK);
  connectReview(Dupe);

  // The tabs from the keyboard wherever the focus is (a drop-down would take
  // Ctrl+PageDown as a move of its own).
  const auto step = [this](int by) {
    return [this, by] {
      const int n = c_.tabImport->count();
      // Wraps around both ways: with 3 tabs, index 0 and a step of -1 give (0 - 1 + 3) % 3 = 2.
      c_.tabImport->setCurrentIndex((c_.tabImport->currentIndex() + by + n) % n);
    };
  };
  for (const auto& [keys, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
    auto* shortcut = new QShortcut(keys, this);
    // The shortcut fires while the focus is anywhere in this window or its children.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, step(by));
  }
}

void CatalogImportWindow::connectReview(Review which) {
  ReviewControls& r = review(which);
  PreviewPlayer* player = players_[which].get();
  for (Format f : {Format::Old, Format::New}) {
    TrackGridView* grid = f == Format::Old ? r.gridOld : r.gridNew;
    grid->installEventFilter(this);
    connect(grid, &TrackGridView::currentRowChanged, this, [this, which, f](int row) {
      // settingCurrent_ keeps showReadLists' own moves of the current row from loading a preview.
      // A row of -1 (no current row) is ignored.
      if (!settingCurrent_ && row >= 0) guarded([&] { preview(which, f, row); });
    });
    connect(grid, &QAbstractItemView::clicked, this, [this, which, f, grid](const QModelIndex& i) {
      // Only a click in the Kies column ticks. The clicked view row goes through the grid's
      // toSource before the toggle.
      if (i.column() == WorkListModel::ColKies) toggleKies(which, f, grid->screen()->toSource(i.row()));
    });
  }
  connect(r.stop, &QPushButton::clicked, this, [player] { guarded([player] { player->stop(); }); });
  connect(r.play, &QPushButton::clicked, this, [this, which, player] {
    guarded([&] {
      player->stop();
      // The row the list stands on since its reading has not been loaded yet.
      if (!player->isOpen()) {
        const Format f = oldFormat() ? Format::Old : Format::New;
        const ReviewControls& rc = review(which);
        const int row = (f == Format::Old ? rc.gridOld : rc.gridNew)->currentRow();
        if (row < 0) return;
        preview(which, f, row);
        // When the preview could not be opened, nothing is played.
        if (!player->isOpen()) return;
      }
      player->play();
    });
  });
  connect(r.back, &QPushButton::clicked, this, [this, which] { guarded([&] { seek(which, -kSeekMs); }); });
  connect(r.forward, &QPushButton::clicked, this, [this, which] { guarded([&] { seek(which, kSeekMs); }); });
}

bool CatalogImportWindow::eventFilter(QObject* watched, QEvent* e) {
  // A bare Space in any of the four grids toggles Kies on its current row, and the key is consumed
  // so the grid never sees it.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
    for (Review which : {OK, Dupe}) {
      ReviewControls& r = review(which);
      if (watched == r.gridOld || watched == r.gridNew) {
        auto* grid = static_cast<TrackGridView*>(watched);
        toggleKies(which, grid == r.gridOld ? Format::Old : Format::New, grid->currentRow());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, e);
}

// The keyboard follows the tab shown: into its list, or onto the source drive.
void CatalogImportWindow::focusTab(int tab) {
  QWidget* page = c_.tabImport->widget(tab);
  QWidget* focus = QApplication::focusWidget();
  // Nothing moves when the tab has no page or the focus is already inside it.
  if (!page || (focus && page->isAncestorOf(focus))) return;
  if (tab == 0) {
    c_.drive1->setFocus(Qt::TabFocusReason);
    return;
  }
  // Tab 1 goes to the OK list and any later tab to the Dupe list, in the grid of the format
  // chosen.
  const ReviewControls& r = review(tab == 1 ? OK : Dupe);
  (oldFormat() ? r.gridOld : r.gridNew)->setFocus(Qt::TabFocusReason);
}

// The old format copies to a destination drive. The new format instead shows the target path field
// and its path and advanced buttons.
void CatalogImportWindow::showFormat(bool old) {
  c_.drive2->setVisible(old);
  c_.txtDoel->setVisible(!old);
  c_.cmdPath->setVisible(!old);
  c_.cmdAdvanced->setVisible(!old);
  for (Review which : {OK, Dupe}) {
    review(which).gridOld->setVisible(old);
    review(which).gridNew->setVisible(!old);
  }
}

void CatalogImportWindow::guardChanged(bool working, RunGuard::Work w) {
  if (working) {
    // Only at the start of work are Start's state and the focus inside this window remembered, so
    // the end can restore them.
    startEnabled_ = c_.cmdStart->isEnabled();
    QWidget* focus = QApplication::focusWidget();
    focusBeforeWork_ = focus && isAncestorOf(focus) ? focus : nullptr;
  }
  QList<QWidget*> locked{c_.drive1, c_.drive2, c_.optOud, c_.optNieuw, c_.cmdAdvanced, c_.cmdPath};
  // An import run also locks the target path and the files checkbox.
  if (w == RunGuard::Work::ImportRun) locked << c_.txtDoel << c_.chkBestanden;
  for (QWidget* widget : locked) widget->setEnabled(!working);
  c_.cmdStart->setEnabled(!working && startEnabled_);
  for (Review which : {OK, Dupe}) {
    review(which).rowsOld->setTicksEnabled(!working);
    review(which).rowsNew->setTicksEnabled(!working);
  }
  // The close waits for an event-loop turn, so it happens after this change handler has returned.
  if (!working && closeAfterWork_) QTimer::singleShot(0, this, [this] { close(); });
  // The keyboard goes on where it was (disabling a control moved the focus away).
  if (!working && focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
}

void CatalogImportWindow::stopPlayers() {
  players_[OK]->stop();
  players_[Dupe]->stop();
}

void CatalogImportWindow::closeEvent(QCloseEvent* e) {
  if (guard_.busy()) {
    // The work ends after its current row and then closes the window.
    closeAfterWork_ = true;
    // closeEvent then ignores this close; guardChanged closes the window once the work has ended.
    guard_.requestStop();
    e->ignore();
    return;
  }
  guarded([this] { stopPlayers(); });
  e->accept();
}

// --- The settings tab ---

void CatalogImportWindow::sourceDriveChanged() {
  // Until the reading has ended as read or as no catalogue there, choosing
  // the same drive again reads it again: also after an error that ended it.
  readSourceAgain_ = true;
  ReadOutcome r;
  if (oldFormat()) {
    r = oudeInlezen();
    // Read or Missing moves the destination drive to the source drive. A failed or stopped reading
    // leaves it alone.
    if (r == ReadOutcome::Read || r == ReadOutcome::Missing) c_.drive2->setRoot(c_.drive1->root());
  } else {
    r = nieuweInlezen();
    if (r == ReadOutcome::Read || r == ReadOutcome::Missing) c_.txtDoel->setText(QStringLiteral(" "));
  }
  // Only an Unreadable or Stopped outcome allows sourceDriveChosenAgain to read the same drive
  // again.
  readSourceAgain_ = r == ReadOutcome::Unreadable || r == ReadOutcome::Stopped;
}

void CatalogImportWindow::sourceDriveChosenAgain() {
  // A reading that was refused or failed is read again once its cause is
  // gone; one that read its catalogue is not read twice.
  if (readSourceAgain_ && !guard_.busy()) sourceDriveChanged();
}

void CatalogImportWindow::destinationDriveChanged() {
  CatalogImportState& s = state();
  const QString root = c_.drive2->root();
  s.destinationRoot = root;
  for (const char* decade : kDecades) {
    const QString folder = fileutil::join(root, QString::fromLatin1(decade));
    // Checking with isDir first keeps existing decade folders untouched.
    if (!QFileInfo(folder).isDir()) QDir().mkdir(folder);  // a read-only medium: the run reports its copies
  }
  c_.lblStatus->setText(QStringLiteral("Tracks worden gecopieerd naar ") + root);
  // The free-space check is skipped when the chosen catalogue lives on this destination root.
  if (mediumRoot(s.chosenCatalogue) == root && !s.chosenCatalogue.isEmpty()) return;
  // spaceNeeded comes from the last reading (the source drive's used bytes), so the check holds
  // only after a reading.
  s.freeSpace = static_cast<double>(drives::freeBytes(root));
  if (s.spaceNeeded > s.freeSpace)
    msg::critical(QStringLiteral("Onvoldoende vrije ruimte op doelschijf, kies andere bestemming"),
                  QStringLiteral("Schijfruimte ontoereikend"));
}

void CatalogImportWindow::advanced() {
  CatalogImportState& s = state();
  // A cancelled dialog drops back to the drive's own catalogue.
  const std::optional<QString> file = msg::openFile(QString(), QString(), QString());
  if (!file) {
    s.useChosenCatalogue = false;
    return;
  }
  s.chosenCatalogue = *file;
  s.useChosenCatalogue = true;
  ReadOutcome r = ReadOutcome::Unreadable;
  // Whatever the reading throws first resets useChosenCatalogue, so a failure does not leave the
  // chosen file in use.
  try {
    r = nieuweInlezen();
  } catch (...) {
    s.useChosenCatalogue = false;
    throw;
  }
  if (r == ReadOutcome::Unreadable || r == ReadOutcome::Stopped) s.useChosenCatalogue = false;
}

void CatalogImportWindow::choosePath() {
  FolderSelect isFolder;
  isFolder.setInstruction(QStringLiteral("Geef de locatie naar waar de bestanden dienen gecopieerd te worden"));
  const QString old = c_.txtDoel->text();
  isFolder.setStartFolder(old);
  if (isFolder.choose()) c_.txtDoel->setText(isFolder.chosenFolder());
}

void CatalogImportWindow::start() {
  // Start does nothing while work runs. Otherwise both previews stop before the import.
  if (guard_.busy()) return;
  stopPlayers();
  if (oldFormat())
    oudeImport();
  else
    nieuweImport();
}

void CatalogImportWindow::oudeImport() {
  if (importRuns().first) importRuns().first(*this);
}

void CatalogImportWindow::nieuweImport() {
  if (importRuns().second) importRuns().second(*this);
}

void CatalogImportWindow::leave() {
  // While work runs, close() reaches closeEvent, which asks the work to stop.
  if (!guard_.busy()) stopPlayers();
  close();
}

// --- The readings ---

QString CatalogImportWindow::mediumCatalogue(const QString& root, const QStringList& names) const {
  // An empty root gives an empty path, which readCatalogue reports as Missing.
  if (root.isEmpty()) return QString();
  const std::optional<QStringList> found = medium::findNames(root, names);
  // Names found on the medium are used as found; otherwise the given names are used, e.g. root
  // joined with "kelvasto/kelvasto.mdb".
  return fileutil::join(root, (found ? *found : names).join(QLatin1Char('/')));
}

CatalogImportWindow::ReadOutcome CatalogImportWindow::oudeInlezen() {
  return readCatalogue(Format::Old, mediumCatalogue(c_.drive1->root(), {"kelvasto", "kelvasto.mdb"}));
}

CatalogImportWindow::ReadOutcome CatalogImportWindow::nieuweInlezen() {
  const CatalogImportState& s = state();
  const QString path = s.useChosenCatalogue ? s.chosenCatalogue : mediumCatalogue(c_.drive1->root(), {"index.mdb"});
  return readCatalogue(Format::New, path);
}

CatalogImportWindow::ReadOutcome CatalogImportWindow::readCatalogue(Format f, const QString& path) {
  CatalogImportState& s = state();
  s.cataloguePath = path;
  if (!fileutil::fileExists(path)) return ReadOutcome::Missing;  // a FIFO or device is no catalogue either
  // While other work runs, a reading is reported as Missing and nothing is read.
  if (guard_.busy()) return ReadOutcome::Missing;
  // Before the reading counts as running (its hold would keep the take-over
  // out); a refusal is told once and nothing is read.
  try {
    // A DbError is reported once and ends the reading as Unreadable, before the guard counts it as
    // running.
    CatalogueFiler::takeForWriting(reference_);
  } catch (const DbError& e) {
    reportError(e);
    return ReadOutcome::Unreadable;
  }
  // A scope the guard refuses to start also ends as Missing.
  RunGuard::Scope work(guard_, RunGuard::Work::Reading);
  if (!work.started()) return ReadOutcome::Missing;

  // Only a copy on the program's own disk is read, and only for reading. A
  // slow medium is copied while the window answers; the gauge shows how far.
  const QString copy =
      fileutil::join(tempFolder(), f == Format::Old ? QStringLiteral("kelvasto.mdb") : QStringLiteral("index.mdb"));
  c_.barStatus->setRange(0, 100);
  c_.barStatus->setValue(0);
  // The bar shows a percentage: 30 MB done of 120 MB sets 25. Returning false asks the copy to
  // stop.
  const filecopy::Outcome copied = filecopy::copyAside(path, copy, tempFolder(), [this](qint64 done, qint64 total) {
    if (total > 0) c_.barStatus->setValue(static_cast<int>(done * 100 / total));
    QCoreApplication::processEvents();
    return !guard_.stopRequested();
  });
  // A stop request is checked before the copy's result, so a stopped copy counts as Stopped rather
  // than Unreadable.
  if (guard_.stopRequested()) return ReadOutcome::Stopped;
  if (!copied.ok()) {
    unreadable(path);
    return ReadOutcome::Unreadable;
  }
  // The copy is made read-only for owner, group and others.
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

  ReadingResult result;
  try {
    // The reader's reply is awaited in slices with the window answering in between.
    const std::unique_ptr<CatalogueRows> rows = openCatalogueRows(copy, f, [this] {
      QCoreApplication::processEvents();
      return !guard_.stopRequested();
    });
    // The current year is handed to the filer along with the reference, tracks and work databases.
    CatalogueFiler filer(reference_, tracks_, work_[slot(f)], f, QDate::currentDate().year());
    ReadingSteps steps;
    steps.counted = [&](qint32 n) {
      s.catalogueRowCount = n;
      c_.lblStatus->setText(QStringLiteral("Er staan %1 tracks op deze CD-ROM").arg(n));
      // qMax keeps the range at least 0..1 for an empty catalogue: a 0..0 QProgressBar shows a
      // busy indicator instead of a fill.
      c_.barStatus->setRange(0, qMax(n, 1));
      c_.barStatus->setValue(0);
      QCoreApplication::processEvents();
    };
    steps.filed = [&](qint32 done) {
      c_.barStatus->setValue(done);
      QCoreApplication::processEvents();
      return !guard_.stopRequested();
    };
    result = fileCatalogue(*rows, filer, work_[slot(f)], steps);
  } catch (const JetError& e) {
    // A reading the reader gave up on counts as stopped. Any other JetError is reported as
    // unreadable.
    if (e.kind() == JetErrorKind::GivenUp) return ReadOutcome::Stopped;
    unreadable(path);
    return ReadOutcome::Unreadable;
  }
  if (result.stopped) return ReadOutcome::Stopped;

  // The previews locate their files under the drive the lists were read from.
  s.sourceDrive = mediumRoot(path);
  s.listsFrom(f) = s.sourceDrive;
  showReadLists(f);
  // With no rows, the bar is shown full.
  if (result.count == 0) c_.barStatus->setValue(c_.barStatus->maximum());
  // The source drive's used bytes become the space a later destination check needs.
  s.spaceNeeded = static_cast<double>(drives::usedBytes(s.sourceDrive));
  startEnabled_ = true;  // the guard enables Start as it ends
  return ReadOutcome::Read;
}

// Both lists of the format from their first rows, the current cell the first
// row's "Kies", and no preview loaded.
void CatalogImportWindow::showReadLists(Format f) {
  // Keeps these current-row changes from loading a preview.
  settingCurrent_ = true;
  for (Review which : {OK, Dupe}) {
    ReviewControls& r = review(which);
    WorkListModel* rows = f == Format::Old ? r.rowsOld : r.rowsNew;
    TrackGridView* grid = f == Format::Old ? r.gridOld : r.gridNew;
    rows->refresh();
    // The refresh forgot the list's current row while the view may still hold
    // the same cell: cleared first, so the first row is made current here and
    // not by the grid's first focus (which would load a preview).
    grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (rows->rowCount() > 0)
      grid->selectionModel()->setCurrentIndex(grid->model()->index(0, WorkListModel::ColKies),
                                              QItemSelectionModel::NoUpdate);
  }
  settingCurrent_ = false;
}

// --- The review tabs ---

void CatalogImportWindow::preview(Review which, Format f, int row) {
  ReviewControls& r = review(which);
  WorkListModel* rows = f == Format::Old ? r.rowsOld : r.rowsNew;
  PreviewPlayer* player = players_[which].get();
  const QString path = rows->value(row, WorkListModel::ColPath).toString();
  // The catalogue's text is stored as it stands; only what the labels show is made plain.
  r.artiest->setText(sound::plainText(rows->value(row, WorkListModel::ColArtiest).toString()));
  r.titel->setText(sound::plainText(rows->value(row, WorkListModel::ColTitel).toString()));
  player->stop();
  const medium::Located file = medium::locate(state().listsFrom(f), path,
                                              f == Format::Old ? catpath::Form::Old : catpath::Form::New);
  (which == OK ? state().previewFileOK : state().previewFileDupe) = file.path;
  // A missing path, a non-file or a failed open closes the player and reports the catalogue's
  // path.
  if (!file.found() || !QFileInfo(file.path).isFile() || !player->open(file.path)) {
    player->close();
    msg::critical(QStringLiteral("Het geluidsbestand kan niet geopend worden:\n") + path, msg::programTitle());
  }
}

void CatalogImportWindow::toggleKies(Review which, Format f, int row) {
  WorkListModel* rows = f == Format::Old ? review(which).rowsOld : review(which).rowsNew;
  // Rows out of range are ignored, as are all rows while ticks are disabled during work.
  if (row < 0 || row >= rows->rowCount() || !rows->ticksEnabled()) return;
  // Kies 0 sets the marker; any other value clears it.
  rows->setMarker(row, rows->value(row, WorkListModel::ColKies).toLongLong() == 0);
}

void CatalogImportWindow::seek(Review which, qint64 deltaMs) {
  PreviewPlayer* player = players_[which].get();
  if (!player->isOpen()) return;
  const bool playing = player->isPlaying();
  if (playing) player->pause();
  // Clamped to the track: at 5 s, going back 10 s lands on 0; forward near the end lands on the
  // length.
  player->setPosition(qBound<qint64>(0, player->position() + deltaMs, player->length()));
  if (playing) player->resume();
}

// The dialog gets no parent here, so the constructor falls back to frmMain.
QWidget* createCatalogImportWindow() { return new CatalogImportWindow; }
