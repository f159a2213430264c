#include "tracklist/TrackListWindow.h"

#include "data/Databases.h"
#include "data/ListQueries.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "widgets/ErrorReport.h"
#include "widgets/Icons.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "widgets/StandardIcons.h"
#include "tracklist/DatabaseCheckRun.h"
#include "tracklist/ListConnections.h"
#include "tracklist/ListLayout.h"
#include "tracklist/TagExport.h"
#include "tracklist/TrackDelete.h"
#include "tracklist/TrackListModel.h"
#include "widgets/EditorAccess.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>

namespace {

// Hides the grid while every track of the list is marked; shows it
// again however the work ends.
class GridHidden {
 public:
  explicit GridHidden(QWidget* grid) : grid_(grid) { grid_->hide(); }
  ~GridHidden() { grid_->show(); }
  GridHidden(const GridHidden&) = delete;
  GridHidden& operator=(const GridHidden&) = delete;

 private:
  QWidget* grid_;
};

struct ButtonDef {
  const char* tip;
  QStyle::StandardPixmap icon;
};

const ButtonDef kButtons[] = {
    {"Track Toevoegen aan de database (manueel)", QStyle::SP_FileIcon},
    {"Track verwijderen uit de database", QStyle::SP_TrashIcon},
    {"Track(s) zoeken", QStyle::SP_FileDialogContentsView},
    {"Tracklijst afdrukken ", QStyle::SP_DialogSaveButton},
    {"Tracks Importeren", QStyle::SP_ArrowDown},
    {"Tracks Exporteren (backup)", QStyle::SP_ArrowUp},
    {"Batchbewerkingen op geselecteerde tracks", QStyle::SP_FileDialogListView},
    {"Controle van de database", QStyle::SP_DialogApplyButton},
    {"Maak Audio CD van de geselecteerde tracks", QStyle::SP_DriveCDIcon},
    {"Exporteer Tag-gegevens", QStyle::SP_FileDialogDetailedView},
    {"Verlaat dit scherm", QStyle::SP_DialogCloseButton},
};

int pixels(int twips) { return twips / listlayout::kTwipsPerPixel; }

void showWindow(const QString& name) { WindowRegistry::instance().show(name); }

// The check's options window and its messages carry this title.
const QString kCheckTitle = QStringLiteral("Database controle");

}  // namespace

TrackListWindow::TrackListWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kList);
  setWindowTitle(QStringLiteral("Tracklijst"));
  model_ = new TrackListModel(this);
  model_->setBeforeWriting([this] { takeWritableTracks(); });
  buildToolbar();
  buildGrid();
  move(0, 0);
  layoutControls();

  const Settings& s = settings();
  journal_ = syncjournal::open(syncjournal::Writer::Other, s);
  useTracks(listconnections::open(s.databaseFolder, schema::DbFile::Tracks));
  reference_ = listconnections::open(s.databaseFolder, schema::DbFile::Reference);
  // The journal's connection reads the tracks too (attached) while it delivers.
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(), ownconnections::Holder::Hooks{
                         [this] { return QList<Database>{tracks_, reference_, journal_.database()}; },
                         [this] { return checkRunning(); },
                         {}});
  QHash<qint64, QString> voices;
  for (const refnames::Entry& e : refnames::inNameOrder(reference_, refnames::List::Voices)) voices.insert(e.id, e.name);
  model_->setVoices(std::move(voices));
  listQuery_ = listquery::baseQuery(0);
  runRecordSource(listquery::initialRecordSource());
}

TrackListWindow::~TrackListWindow() { emit going(); }

void TrackListWindow::useTracks(const Database& tracks) {
  tracks_ = tracks;
  // Room for the pages the list reads again and again: a category's part of
  // the category index alone is larger than SQLite's usual 2 MB.
  tracks_.keepSetting(QStringLiteral("PRAGMA cache_size = -16384"));
  model_->setDatabase(tracks_, listconnections::counts(schema::DbFile::Tracks),
                      listconnections::snapshot(schema::DbFile::Tracks));
  outbox_ = std::make_unique<outbox::Outbox>(tracks_, journal_);
}

void TrackListWindow::keepSnapshot() {
  if (!model_->hasSnapshot()) model_->setSnapshot(listconnections::snapshot(schema::DbFile::Tracks));
}

void TrackListWindow::takeWritableTracks() {
  // Side files it may not write can be taken over only once every connection
  // of the program to the file has gone: the list's own, the editor's. The
  // model and the outbox share the connection opened again.
  ownconnections::takeForWriting(tracks_);
}

const Database& TrackListWindow::writableTracks() {
  ownconnections::forWriting(tracks_);
  return tracks_;
}

void TrackListWindow::buildToolbar() {
  tlbLijst_ = new QToolBar(this);
  tlbLijst_->setObjectName(QStringLiteral("tlbLijst"));
  tlbLijst_->setMovable(false);
  tlbLijst_->setIconSize(QSize(24, 24));
  tlbLijst_->setMinimumHeight(pixels(listlayout::kToolbarHeight));
  for (int i = 0; i < 11; ++i) {
    auto* a = new QAction(standardIcon(this, kButtons[i].icon), QString::fromUtf8(kButtons[i].tip), this);
    a->setObjectName(QStringLiteral("tlbLijstButton%1").arg(i + 1));
    a->setToolTip(QString::fromUtf8(kButtons[i].tip));
    a->setVisible(i != 5 && i != 8);  // export chooser and audio CD: never shown
    connect(a, &QAction::triggered, this, [this, i] { buttonClick(i + 1); });
    tlbLijst_->addAction(a);
    buttons_ << a;
  }
  buttons_[3]->setIcon(icons::printer());  // the list is printed, not saved
  // The style's own sheet and bin are so light that they look disabled.
  buttons_[0]->setIcon(icons::newEntry());
  buttons_[1]->setIcon(icons::deleteEntry());
  // The track tools from the keyboard as well (the Delete key in the grid deletes).
  buttons_[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  buttons_[7]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  buttons_[9]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  for (int i : {2, 7, 9}) {
    buttons_[i]->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(buttons_[i]);  // active wherever the focus is in the list
  }
  tlbLijst_->addSeparator();

  ledType_ = new LedText(17, tlbLijst_);
  ledType_->setObjectName(QStringLiteral("ledType"));
  ledType_->setAlignment(Qt::AlignCenter);
  ledType_->setText(listquery::typeDisplay(0));
  tlbLijst_->addWidget(ledType_);

  spiType_ = new SpinButton(tlbLijst_);
  spiType_->setObjectName(QStringLiteral("spiType"));
  spiType_->setRange(0, listquery::kTypeCount - 1);
  spiType_->setValue(0);
  connect(spiType_, &SpinButton::stepped, this, [this] { guarded([this] { typeChanged(); }); });
  tlbLijst_->addWidget(spiType_);

  auto* frame = new QGroupBox(QStringLiteral("Snelzoeker"), tlbLijst_);
  fraSnelzoeker_ = frame;
  frame->setObjectName(QStringLiteral("fraSnelzoeker"));
  // On a narrow screen (1024 pixels and less) the search box gives up width
  // before the bar would push any of its controls out of sight.
  frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(6, 2, 6, 4);
  row->setSizeConstraint(QLayout::SetMinAndMaxSize);  // the frame grows no wider than its box
  txtFast_ = new QLineEdit(frame);
  txtFast_->setObjectName(QStringLiteral("txtFast"));
  txtFast_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  txtFast_->setMinimumWidth(120);
  txtFast_->setMaximumWidth(260);
  optArtiest_ = new QRadioButton(QStringLiteral("Artiest"), frame);
  optArtiest_->setObjectName(QStringLiteral("optArtiest"));
  optArtiest_->setChecked(true);
  optTitel_ = new QRadioButton(QStringLiteral("Titel"), frame);
  optTitel_->setObjectName(QStringLiteral("optTitel"));
  for (QRadioButton* option : {optArtiest_, optTitel_}) option->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(txtFast_);
  row->addWidget(optArtiest_);
  row->addWidget(optTitel_);
  connect(txtFast_, &QLineEdit::textChanged, this, [this] { guarded([this] { quickSearch(); }); });
  connect(optArtiest_, &QRadioButton::clicked, this, [this] { guarded([this] { optionClicked(); }); });
  connect(optTitel_, &QRadioButton::clicked, this, [this] { guarded([this] { optionClicked(); }); });
  tlbLijst_->addWidget(frame);

}

void TrackListWindow::buildGrid() {
  // The database check's status: large text in the list's area, seen while
  // the check hides the grid in front of it.
  lblStatus_ = new QLabel(QStringLiteral(" "), this);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(27.75);
  f.setBold(true);
  f.setItalic(true);
  lblStatus_->setFont(f);
  QPalette blue = lblStatus_->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    blue.setColor(g, QPalette::WindowText, Qt::blue);
  lblStatus_->setPalette(blue);
  lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblStatus_->setWordWrap(true);
  lblStatus_->setTextFormat(Qt::PlainText);

  dbgLijst_ = new TrackGridView(model_, this);
  dbgLijst_->setObjectName(QStringLiteral("dbgLijst"));
  dbgLijst_->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgLijst_->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgLijst_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the mark is a check box
  dbgLijst_->setSortingEnabled(false);                           // the header sort queries the list
  dbgLijst_->setWordWrap(false);
  dbgLijst_->verticalHeader()->setDefaultSectionSize(dbgLijst_->fontMetrics().height() + 6);
  dbgLijst_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  dbgLijst_->verticalHeader()->hide();
  dbgLijst_->horizontalHeader()->setHighlightSections(false);
  for (int c = 0; c < TrackListModel::ColumnCount; ++c)
    dbgLijst_->setColumnWidth(c, pixels(TrackListModel::widthTwips(c)));
  dbgLijst_->setColumnHidden(TrackListModel::ColId, true);
  dbgLijst_->setColumnHidden(TrackListModel::ColPath, true);
  connect(dbgLijst_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { guarded([this, c] { headerClick(c); }); });
  connect(dbgLijst_, &QTableView::doubleClicked, this, [this] { guarded([this] { pick(); }); });
  dbgLijst_->installEventFilter(this);
  dbgLijst_->viewport()->installEventFilter(this);

  mnuSelect_ = new QMenu(QStringLiteral("Select"), this);
  mnuSelect_->setObjectName(QStringLiteral("mnuSelect"));
  QAction* all = mnuSelect_->addAction(QStringLiteral("Selecteer Alles"));
  all->setObjectName(QStringLiteral("mnuSelectAll"));
  QAction* none = mnuSelect_->addAction(QStringLiteral("De-Selecteer Alles"));
  none->setObjectName(QStringLiteral("mnuDeselectAll"));
  connect(all, &QAction::triggered, this, [this] { guarded([this] { markAll(true); }); });
  connect(none, &QAction::triggered, this, [this] { guarded([this] { markAll(false); }); });
  // What a drag of a row onto the audio-CD window does, from the keyboard too.
  mnuSelect_->addSeparator();
  QAction* audioCd = mnuSelect_->addAction(QStringLiteral("Toevoegen aan Audio CD"));
  audioCd->setObjectName(QStringLiteral("mnuAddToAudioCd"));
  audioCd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  audioCd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(audioCd);  // active wherever the focus is in the list
  connect(audioCd, &QAction::triggered, this, [this] { guarded([this] { addToAudioCd(); }); });
}

bool TrackListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbgLijst_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      popupSelectMenu(me->globalPosition().toPoint(), false);
      return true;
    }
  }
  // The menu key and Shift+F10 open the same menu as the right button, at the current row.
  if ((watched == dbgLijst_ || watched == dbgLijst_->viewport()) && event->type() == QEvent::ContextMenu) {
    auto* ce = static_cast<QContextMenuEvent*>(event);
    if (ce->reason() == QContextMenuEvent::Keyboard) {
      popupSelectMenu(keyboardMenuPosition(), true);
      return true;
    }
  }
  if (watched == dbgLijst_ && event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      guarded([this] { pick(); });
      return true;
    }
    if (key == Qt::Key_Delete && button(2)->isEnabled()) {
      verwijder();
      return true;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && ke->modifiers() == Qt::ShiftModifier)) {
      popupSelectMenu(keyboardMenuPosition(), true);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TrackListWindow::popupSelectMenu(const QPoint& globalPos, bool fromKeyboard) {
  // The window system may follow the menu key with a menu request of its own: one menu only.
  if (mnuSelect_->isVisible()) return;
  mnuSelect_->popup(globalPos);
  // From the keyboard the first command is ready for Enter.
  if (fromKeyboard && !mnuSelect_->actions().isEmpty()) mnuSelect_->setActiveAction(mnuSelect_->actions().first());
}

QPoint TrackListWindow::keyboardMenuPosition() const {
  QRect cell = dbgLijst_->visualRect(dbgLijst_->currentIndex());
  if (!cell.isValid()) cell = QRect(QPoint(0, 0), QSize(1, 1));
  return dbgLijst_->viewport()->mapToGlobal(cell.bottomLeft());
}

void TrackListWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutControls();
}

void TrackListWindow::layoutControls() {
  const int bar = qMax(pixels(listlayout::kToolbarHeight), tlbLijst_->sizeHint().height());
  tlbLijst_->setGeometry(0, 0, width(), bar);
  dbgLijst_->setGeometry(listlayout::gridRect(size(), dbgLijst_->geometry(), bar));
  lblStatus_->setGeometry(dbgLijst_->geometry());
}

QVariant TrackListWindow::currentValue(int column) const {
  const int row = dbgLijst_->currentRow();
  return row >= 0 ? model_->value(row, column) : QVariant();
}

const QObject* TrackListWindow::trackGrid() const { return dbgLijst_; }

QString TrackListWindow::currentPath() const { return currentValue(TrackListModel::ColPath).toString(); }

Query TrackListWindow::currentQuery() const { return model_->query(); }

QVector<qint64> TrackListWindow::shownOrder() const { return model_->shownOrder(); }

QVector<qint64> TrackListWindow::heldIds() const { return model_->heldIds(); }

int TrackListWindow::typeValue() const { return spiType_->value(); }

QAction* TrackListWindow::button(int index) const {
  return index >= 1 && index <= buttons_.size() ? buttons_[index - 1] : nullptr;
}

qint32 TrackListWindow::currentTrackId() const {
  const int row = dbgLijst_->currentRow();
  return row >= 0 ? model_->idAt(row) : 0;
}

void TrackListWindow::runRecordSource(const Query& q) {
  keepSnapshot();
  model_->setQuery(q);
  dbgLijst_->setCurrentRow(0);
}

void TrackListWindow::setRecordSource(const Query& q) { runRecordSource(q); }

void TrackListWindow::setListQuery(const Query& q) {
  listQuery_ = q;
  runRecordSource(q);
}

void TrackListWindow::refresh() {
  // The grid stays where it was, so that the track just stored is on screen
  // for the positioning that follows.
  const int top = dbgLijst_->topRow();
  const int current = dbgLijst_->currentRow();
  keepSnapshot();
  model_->refresh(top);
  dbgLijst_->setTopRow(top);
  if (current >= 0) dbgLijst_->setCurrentRow(current, false);
}

int TrackListWindow::rowCount() const { return model_->rowCount(); }

void TrackListWindow::positioneer(qint32 trackId) {
  dbgLijst_->setUpdatesEnabled(false);
  dbgLijst_->doItemsLayout();
  const int first = dbgLijst_->topRow();
  const int end = first + dbgLijst_->rowsOnScreen();
  for (int r = first; r < end; ++r) {
    if (model_->value(r, TrackListModel::ColId).toString().toLongLong() == trackId) {
      dbgLijst_->setCurrentRowOnScreen(r);
      break;
    }
  }
  dbgLijst_->setUpdatesEnabled(true);
}

void TrackListWindow::buttonClick(int index) {
  switch (index) {
    case 1:
      // An open editor only comes forward: it keeps what it was asked when it
      // loaded and saves the track it shows.
      showEditor(editorRequest(std::nullopt));
      break;
    case 2: verwijder(); break;
    case 3: showWindow(wnd::kSearch); break;
    case 4: showWindow(wnd::kPrint); break;
    case 5: showWindow(wnd::kAddCD); break;
    case 6: showWindow(wnd::kExport); break;
    case 7: showWindow(wnd::kBatch); break;
    case 8: showWindow(wnd::kDatabaseCheck); break;
    case 9: break;  // "Maak Audio CD van de geselecteerde tracks" does nothing
    case 10: guarded([this] { exporteerTags(); }); break;
    case 11: WindowRegistry::instance().close(wnd::kList); break;
    default: break;
  }
}

void TrackListWindow::pick() {
  const int row = dbgLijst_->currentRow();
  if (row < 0) return;
  showEditor(editorRequest(model_->idAt(row)));
}

EditorRequest TrackListWindow::editorRequest(std::optional<qint32> trackId) const {
  return EditorRequest{trackId, currentQuery(), shownOrder()};
}

void TrackListWindow::markAll(bool mark) {
  takeWritableTracks();
  GridHidden hidden(dbgLijst_);
  if (model_->rowCount() == 0) return;
  model_->markAll(mark);
  dbgLijst_->setCurrentRow(0);
}

void TrackListWindow::addToAudioCd() {
  WindowRegistry& windows = WindowRegistry::instance();
  QWidget* w = windows.isLoaded(wnd::kAudioCdWriter) ? windows.window(wnd::kAudioCdWriter)
                                                      : windows.show(wnd::kAudioCdWriter);
  auto* taker = dynamic_cast<TrackTaker*>(w);
  if (!taker) return;
  // The marked tracks among the rows the list holds, not among its query's rows of now.
  QStringList paths = listquery::markedPaths(tracks_, model_->heldIds(), taker->room());
  if (paths.isEmpty() && dbgLijst_->currentRow() >= 0) paths << currentPath();
  taker->takeTracks(paths);
}

void TrackListWindow::headerClick(int column) {
  runRecordSource(listquery::headerSort(model_->query(), listQuery_, column));
}

// The type change and the quick search replace the grid's rows without
// hiding it: the grid paints once, when the handler returns, either way, and
// a hidden grid would have its frame, header and scroll bars painted again
// and lose the keyboard focus.
void TrackListWindow::typeChanged() {
  const int type = spiType_->value();
  ledType_->setText(listquery::typeDisplay(type));
  try {
    runRecordSource(listquery::typeRecordSource(type));
  } catch (...) {
    putTheBoxesBack();
    throw;
  }
  listQuery_ = listquery::baseQuery(type);
  shownBy_ = {type, QString(), optArtiest_->isChecked()};
  txtFast_->clear();  // with text in it, this runs the quick search once
}

void TrackListWindow::quickSearch() {
  const int type = spiType_->value();
  ledType_->setText(listquery::typeDisplay(type));
  const bool performer = optArtiest_->isChecked();
  const auto column = performer ? listquery::SearchColumn::Performer : listquery::SearchColumn::Title;
  Query q = listquery::quickSearch(type, column, txtFast_->text());
  const Query listQuery = q;
  q.orderBy = listquery::quickSearchOrder(column);
  try {
    runRecordSource(q);
  } catch (...) {
    putTheBoxesBack();
    throw;
  }
  listQuery_ = listQuery;
  shownBy_ = {type, txtFast_->text(), performer};
}

void TrackListWindow::optionClicked() {
  // An empty box: the list does not change, and the option chosen stays.
  if (txtFast_->text().isEmpty()) shownBy_.performer = optArtiest_->isChecked();
  txtFast_->clear();
}

void TrackListWindow::putTheBoxesBack() {
  const QSignalBlocker quiet(txtFast_);  // no search again
  spiType_->setValue(shownBy_.type);
  ledType_->setText(listquery::typeDisplay(shownBy_.type));
  txtFast_->setText(shownBy_.search);
  (shownBy_.performer ? optArtiest_ : optTitel_)->setChecked(true);
}

void TrackListWindow::verwijder() {
  if (!guarded([this] { takeWritableTracks(); })) return;
  const trackdelete::Target current{currentTrackId(), currentValue(TrackListModel::ColArtiest).toString(),
                                    currentValue(TrackListModel::ColTitel).toString()};
  trackdelete::verwijder(current, tracks_, *outbox_, [this] { refresh(); });
}

void TrackListWindow::exporteerTags() {
  takeWritableTracks();
  // The rows the list shows, also after the take-over: not a track added since.
  tagexport::exporteerTags(tracks_, model_->heldIds(), settings(), [this] { dbgLijst_->setCurrentRow(0); });
}

bool TrackListWindow::checkRunning() const { return check_ && check_->isRunning(); }

void TrackListWindow::stopCheck() {
  if (check_) check_->requestStop();
}

void TrackListWindow::setCheckControls(bool running) {
  // While the check owns the list's tracks, nothing else replaces or walks them.
  for (int i : {2, 3, 4, 7, 8, 10}) button(i)->setEnabled(!running);
  spiType_->setEnabled(!running);
  fraSnelzoeker_->setEnabled(!running);
}

void TrackListWindow::databaseCheck(const dbcheck::Options& options) {
  if (checkRunning()) return;

  delete check_;
  check_ = new DatabaseCheckRun(tracks_.path(), options, kCheckTitle, this);
  try {
    check_->start();
  } catch (const DbError& e) {
    // Refused before it walked: said once, and the list goes on as it was.
    // The message box lets the program run: the list may be gone after it.
    const QPointer<TrackListWindow> self(this);
    reportError(e.message());
    if (self) emit checkFinished(true);
    return;
  }
  dbgLijst_->hide();
  lblStatus_->setText(dbcheck::phaseText(dbcheck::Phase::Preparing));
  setCheckControls(true);
  auto phase = std::make_shared<QString>();
  connect(check_, &DatabaseCheckRun::phaseStarted, this, [this, phase](dbcheck::Phase p) {
    *phase = dbcheck::phaseText(p);
    lblStatus_->setText(*phase);
  });
  connect(check_, &DatabaseCheckRun::progress, this, [this, phase](qint64 done, qint64 total) {
    const QLocale dutch;
    lblStatus_->setText(QStringLiteral("%1\n%2 van %3").arg(*phase, dutch.toString(done), dutch.toString(total)));
  });
  connect(check_, &DatabaseCheckRun::finished, this,
          [this, options](dbcheck::Outcome outcome, const QString& error) { checkEnded(outcome, error, options); });
  emit checkStarted();
}

void TrackListWindow::checkEnded(dbcheck::Outcome outcome, const QString& error, const dbcheck::Options& options) {
  const QString title = kCheckTitle;
  // Each message box lets the program run, and the list may be closed and
  // deleted from code meanwhile (the program's end): after a box, nothing of
  // the list is touched once it has gone.
  const QPointer<TrackListWindow> self(this);
  // However the check ends, the list shows again and the status goes.
  struct Restore {
    const QPointer<TrackListWindow>& w;
    bool failed = false;
    bool showTracks = false;
    ~Restore() {
      if (!w) return;
      w->dbgLijst_->show();
      w->lblStatus_->setText(QStringLiteral(" "));
      w->setCheckControls(false);
      // The tracks found are shown, also when the check was started from its
      // own window after the main window had closed: the list comes back with it.
      if (showTracks) WindowRegistry::instance().show(wnd::kList);
      emit w->checkFinished(failed);
    }
  } restore{self};
  if (!error.isEmpty()) {
    restore.failed = true;
    reportError(error);
    if (self) guarded([this] { refresh(); });
    return;
  }
  guarded([&] {
    switch (outcome) {
      case dbcheck::Outcome::NoTracks: msg::info(QStringLiteral("Er zitten geen tracks in de database"), title); break;
      case dbcheck::Outcome::MissingData:
        msg::critical(QStringLiteral("Er zijn records in de database met ontbrekende gegevens, deze worden nu getoond "
                                     "in de lijst"),
                      title);
        break;
      case dbcheck::Outcome::MissingFiles:
        msg::exclamation(QStringLiteral("Er zijn tracks gevonden waarvan het geluidsbestand ontbreekt"), title);
        break;
      case dbcheck::Outcome::Checked:
        msg::info(QStringLiteral("Database is gecontroleerd"), title);
        if (!self) return;
        takeWritableTracks();
        listquery::markAll(tracks_, dbcheck::recordSourceAfter(outcome, options), false);
        break;
      case dbcheck::Outcome::Stopped: break;
    }
    if (!self) return;
    runRecordSource(dbcheck::recordSourceAfter(outcome, options));
    restore.showTracks = outcome == dbcheck::Outcome::MissingData || outcome == dbcheck::Outcome::MissingFiles;
  });
}

void TrackListWindow::closeEvent(QCloseEvent* e) {
  // A running check ends after the track at hand before the list goes.
  if (check_) {
    const bool wasRunning = check_->isRunning();
    check_->stopAndWait();
    delete check_;
    check_ = nullptr;
    if (wasRunning) emit checkFinished(false);
  }
  QWidget::closeEvent(e);
}
