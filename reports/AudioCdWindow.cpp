/*
 * The audio-CD writer's main window. It keeps a compilation of track paths and mirrors it into
 * both the list view and the writer's own track list. The constructor creates the writer while the
 * scan notice is shown, links the writer's error, progress and media signals to this window, and
 * reads the disc once. refreshDiskInfo fills status panels 0 to 3 and sizes the two bars. The
 * writer is released on close, on destruction or at the program's end, and handlers check writer()
 * before they use it.
 */
#include "reports/AudioCdWindow.h"

#include "cdwriter/Recorders.h"
#include "widgets/ErrorReport.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/ProgramEnd.h"
#include "reports/AudioCdRunDialogs.h"
#include "reports/AudioCdSizes.h"
#include "reports/AudioCdSmallDialogs.h"
#include "reports/TrackDropList.h"
#include "widgets/Centring.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

using namespace audiocd;

namespace {
// Each button handler runs inside guarded, in the same way as the menu actions set up by
// onTrigger.
void onClick(QPushButton* b, AudioCdWindow* w, void (AudioCdWindow::*handler)()) {
  QObject::connect(b, &QPushButton::clicked, w, [w, handler] { guarded([w, handler] { (w->*handler)(); }); });
}
void onTrigger(QAction* a, QObject* context, std::function<void()> handler) {
  QObject::connect(a, &QAction::triggered, context, [handler] { guarded(handler); });
}
}  // namespace

AudioCdWindow::AudioCdWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(wnd::kAudioCdWriter);
  setWindowTitle(QStringLiteral("Audio CD"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  c_ = buildLayout(this);
  // 8850 twips gives a width of 590 px. The height is the menu bar, plus the 450 px (6750 twips)
  // client area, plus the status bar.
  resize(pixels(8850), menuBar()->sizeHint().height() + pixels(6750) + c_.stBarAudioWriter->sizeHint().height());
  connectControls();
  centreOnFirstShow(this, CentreOn::Screen);

  // The recorders are looked for while the notice is on screen.
  frmScan_ = new ScanNotice(this);
  // showNow paints the notice before create and initializeWriter take over the thread for the
  // scan.
  frmScan_->showNow();
  AudioCDWriter1_ = cdwriter::create();
  cdwriter::CdWriter* w = AudioCDWriter1_.get();
  connect(w, &cdwriter::CdWriter::errorEx, this, [this](int code, const QString& text) { onErrorEx(code, text); });
  connect(w, &cdwriter::CdWriter::operationProgress, this, [this](int percent) { onOperationProgress(percent); });
  connect(w, &cdwriter::CdWriter::mediaChange, this, [this] { guarded([this] { refreshDiskInfo(); }); });
  w->initializeWriter();
  frmScan_->hide();
  w->setWriterOption(1);
  // onErrorEx sets error_ to -1, so resetting it here lets the check below see only errors raised
  // by this first refreshDiskInfo.
  error_ = 0;
  refreshDiskInfo();
  if (error_ == -1)
    msg::box(QStringLiteral("No CD/DVD readers or recorders found"), msg::Icon::None, msg::Buttons::Ok,
             QStringLiteral("Scanning IDE/SCSI buses error"));
  error_ = 0;
  compilation_.clear();

  // Both dialogs are created after the window connects to operationProgress. Qt calls slots in the
  // order they were connected, so onOperationProgress stores eraseProgress_ before the erase
  // dialog reads it.
  writeDialog_ = new WriteDiscDialog(*w, this);
  eraseDialog_ = new EraseDiscDialog(*w, [this] { return static_cast<int>(eraseProgress_); }, this);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // The recorder goes back also when the program ends without closing this window.
  programend::add(this, [this] { releaseWriter(); });
}

// releaseWriter returns early once the writer is gone, so it can be called on close, at the
// program's end and here.
AudioCdWindow::~AudioCdWindow() { releaseWriter(); }

void AudioCdWindow::connectControls() {
  // Only drags that come from the track list window's grid are accepted.
  c_.ListView1->setAcceptedSource(&AudioCdWindow::isTrackGrid);
  // Handled once the drag has ended, so that a message never opens inside it.
  connect(c_.ListView1, &TrackDropList::dropped, this,
          [this](QObject* source) { guarded([this, source] { dropFrom(source); }); }, Qt::QueuedConnection);
  c_.ListView1->installEventFilter(this);
  onClick(c_.DeleteBtn, this, &AudioCdWindow::deleteClick);
  onClick(c_.DeleteAllBtn, this, &AudioCdWindow::deleteAllClick);
  onClick(c_.UpBtn, this, &AudioCdWindow::upClick);
  onClick(c_.DnBtn, this, &AudioCdWindow::dnClick);
  onClick(c_.WriteNowBtn, this, &AudioCdWindow::writeDisc);
  onTrigger(c_.mnuCDRecorderChooseRecorder, this, [this] {
    // Every menu action checks the writer first, because it is released when the window closes.
    if (!writer()) return;
    RecorderDialog d(*writer(), this);
    d.exec();
  });
  onTrigger(c_.mnuCDDiscInfo, this, [this] {
    if (!writer()) return;
    DiscInfoDialog d(*writer(), this);
    d.exec();
  });
  onTrigger(c_.mnuCDRefresh, this, [this] { refreshDiskInfo(); });
  onTrigger(c_.mnuCDErase, this, [this] { eraseDisc(); });
  onTrigger(c_.mnuCDEject, this, [this] {
    if (!writer()) return;
    writer()->ejectDisc();
    refreshDiskInfo();
  });
}

bool AudioCdWindow::eventFilter(QObject* watched, QEvent* event) {
  // The Delete key on the list does what "Verwijder" does.
  if (watched == c_.ListView1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    guarded([this] { deleteClick(); });
    // Returning true keeps the list from handling the key itself.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void AudioCdWindow::closeEvent(QCloseEvent* e) {
  releaseWriter();
  e->accept();
}

void AudioCdWindow::releaseWriter() {
  if (!AudioCDWriter1_) return;
  AudioCDWriter1_->uninitializeWriter();
  // Once disconnected, no more writer signals reach this window. reset then destroys the writer,
  // and writer() finds nothing after that.
  AudioCDWriter1_->disconnect(this);
  AudioCDWriter1_.reset();
}

// --- the writer's notifications --------------------------------------------

void AudioCdWindow::onErrorEx(int code, const QString& text) {
  // Busy and no-recorder codes give no box but still set error_. Any other code shows, for
  // example, "Error: 5. " followed by the writer's text.
  if (code != cdwriter::kBusy && code != cdwriter::kNoRecorder)
    msg::box(QStringLiteral("Error: ") + QString::number(code) + QStringLiteral(". ") + text, msg::Icon::None,
             msg::Buttons::Ok);
  error_ = -1;
}

void AudioCdWindow::onOperationProgress(int percent) {
  operationProgress_ = -1;
  // An erase's percentage is only stored for the erase dialog to read. Every other operation's
  // progress goes straight to the write dialog.
  if (writer() && writer()->currentOperation() == cdwriter::kErasing) {
    eraseProgress_ = static_cast<qint16>(percent);
    return;
  }
  if (writeDialog_) writeDialog_->operationProgress(percent);
}

// --- disc information -------------------------------------------------------

void AudioCdWindow::setBar(Shape* bar, qint64 bytes) {
  // The bar's offset from the outline's left edge is passed along, so the bar stops at the
  // outline's right end. For example, a 300 px outline and 351 MB give 300 × 351 / 702 = 150 px.
  const double width = barWidth(bytes, c_.shpDiscSize->width(), bar->x() - c_.shpDiscSize->x());
  bar->resize(qRound(width), bar->height());
}

void AudioCdWindow::refreshDiskInfo() {
  cdwriter::CdWriter* w = writer();
  if (!w) return;
  // Panels 0 to 3 show the disc type, status, used space and estimated write size.
  QLabel** panel = c_.panels;
  w->refreshMedia();
  panel[2]->setText(sizeText(w->usedSpace()));
  panel[3]->setText(sizeText(w->estimatedWriteSize()));
  const int type = w->discType();
  // With no disc, the size panels are overwritten with a bare "0", replacing the texts set just
  // above.
  if (type == cdwriter::kNoDisc) {
    panel[0]->setText(discTypeText(type));
    panel[2]->setText(QStringLiteral("0"));
    panel[3]->setText(QStringLiteral("0"));
  } else if (!discTypeText(type).isEmpty()) {
    // A type code outside the table leaves panel 0 showing its earlier text. Status is handled the
    // same way below.
    panel[0]->setText(discTypeText(type));
  }
  if (const QString status = discStatusText(w->discStatus()); !status.isEmpty()) panel[1]->setText(status);
  // Both bars are resized even when there is no disc, using whatever sizes the writer reports.
  setBar(c_.shpUsedSize, w->usedSpace());
  setBar(c_.shpEstWriteSize, w->estimatedWriteSize());
  repaint();
}

// --- the track list -----------------------------------------------------------

namespace {
// The track list, when it is open.
const TrackListSource* trackList() {
  // The result is null when the list window is not registered or is not a TrackListSource.
  return dynamic_cast<const TrackListSource*>(WindowRegistry::instance().window(wnd::kList));
}
}  // namespace

// Static, so it can serve as the list's drop filter. It is false for a null source and when the
// list window is closed.
bool AudioCdWindow::isTrackGrid(QObject* source) {
  const TrackListSource* list = trackList();
  return source && list && source == list->trackGrid();
}

void AudioCdWindow::dropFrom(QObject* source) {
  // The drop is handled later through a queued connection, so the list window may have closed in
  // between; it is checked again here.
  if (!isTrackGrid(source)) return;
  takeTracks({trackList()->currentPath()});
}

// The number of tracks that can still be added; it is zero or less once the compilation is full.
int AudioCdWindow::room() const { return Compilation::kMaxTracks - compilation_.count(); }

void AudioCdWindow::takeTracks(const QStringList& paths) {
  // A full compilation takes nothing and says nothing; the track that fills
  // it brings the message, and the list is rebuilt once after it.
  if (paths.isEmpty() || room() <= 0) return;
  bool filled = false;
  for (const QString& path : paths) {
    if (room() <= 0) break;
    // filled is placed after the || so that append always runs, even once an earlier track has
    // filled the compilation.
    filled = compilation_.append(path, fileutil::fileNameOf(path)) == Compilation::Added::Filled || filled;
  }
  if (filled) msg::box(QStringLiteral("CDDA Disc Limited with 99 Tracks!"), msg::Icon::None, msg::Buttons::Ok);
  refreshTrackList();
  // The last track, normally the one just added, is selected.
  c_.ListView1->selectRow(compilation_.count() - 1);
}

// The bar and text flags let refreshTrackList update the two at different moments, while
// deleteAllClick updates both together.
void AudioCdWindow::showEstimate(qint64 bytes, bool bar, bool text) {
  if (bar) setBar(c_.shpEstWriteSize, bytes);
  if (text) c_.panels[3]->setText(sizeText(bytes));
}

void AudioCdWindow::refreshTrackList() {
  cdwriter::CdWriter* w = writer();
  if (!w) return;  // given back at the program's end
  // The list view and the writer's track list are both rebuilt from the compilation, in its order,
  // so all three agree.
  c_.ListView1->clear();
  w->clearTracks();
  for (int i = 0; i < compilation_.count(); ++i) {
    // Rows are numbered from 1: the first column shows i + 1.
    new QTreeWidgetItem(c_.ListView1, {QString::number(i + 1), compilation_.name(i)});
    w->addTrack(compilation_.path(i));
  }
  // The bar is resized and the window repainted before the estimate text is written into panel 3.
  showEstimate(w->estimatedWriteSize(), true, false);
  repaint();
  showEstimate(w->estimatedWriteSize(), false, true);
}

void AudioCdWindow::rebuildListView() {
  QStringList names;
  for (int i = 0; i < compilation_.count(); ++i) names << compilation_.name(i);
  // Only the view is rebuilt here; the writer's tracks keep their old order until refreshTrackList
  // runs, which writeDisc does before every write.
  c_.ListView1->rebuild(names);
}

void AudioCdWindow::upClick() {
  const int k = c_.ListView1->selectedRow();
  // When moveUp refuses, the list and the selection stay as they were. Otherwise the selection
  // follows the moved track to row k − 1.
  if (!compilation_.moveUp(k)) return;
  rebuildListView();
  c_.ListView1->selectRow(k - 1);
}

void AudioCdWindow::dnClick() {
  const int k = c_.ListView1->selectedRow();
  if (!compilation_.moveDown(k)) return;
  rebuildListView();
  c_.ListView1->selectRow(k + 1);
}

void AudioCdWindow::deleteClick() {
  const int k = c_.ListView1->selectedRow();
  // After a delete, the selection goes to min(k, count − 1). With five tracks, deleting row 1
  // selects the track that was row 2, now row 1; deleting row 4 selects row 3.
  if (c_.ListView1->topLevelItemCount() == 0 || !compilation_.remove(k)) return;
  refreshTrackList();
  // The track that took the deleted one's place, or the new last one.
  if (compilation_.count() > 0) c_.ListView1->selectRow(std::min(k, compilation_.count() - 1));
}

// The view, the writer's tracks and the compilation are all emptied, and then the bar and the
// panel show the writer's new estimate.
void AudioCdWindow::deleteAllClick() {
  if (!writer()) return;
  c_.ListView1->clear();
  writer()->clearTracks();
  compilation_.clear();
  showEstimate(writer()->estimatedWriteSize(), true, true);
}

// --- write and erase ----------------------------------------------------------

void AudioCdWindow::writeDisc() {
  if (!writer()) return;
  // The writer gets the current order, including any moves so far, before the dialog opens.
  refreshTrackList();
  // The speed list is refilled for whichever recorder is current.
  writeDialog_->loadSpeedCombo1();
  writeDialog_->exec();
}

void AudioCdWindow::eraseDisc() {
  // Without a writer, nothing happens.
  if (writer()) eraseDialog_->exec();
}
