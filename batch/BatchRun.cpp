#include "batch/BatchRun.h"

#include "batch/RunWrites.h"
#include "batch/Sections.h"
#include "data/ListQueries.h"
#include "widgets/ErrorReport.h"
#include "core/FileDelete.h"
#include "widgets/Messages.h"
#include "widgets/TrackGridView.h"
#include "widgets/TrackListAccess.h"
#include "widgets/WindowRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <functional>

namespace batch {
namespace {

const QString kTitle = QStringLiteral("Batchbewerking");
const QString kDoneTitle = QStringLiteral("Batchverwerking");

// How long the turns of one batch may take before it is stored and input is
// taken: short enough for a prompt Stop, long enough to store in bulk (the
// walk follows the list's order, so a batch touches pages all over the
// table and its indexes, each written once per batch).
constexpr qint64 kBatchMs = 400;
// The cost of a track's writes assumed for the first batch, in ms: more than
// the writes take on a large database, so the first batch stays short.
constexpr double kFirstWriteMsPerTrack = 0.1;
// How long the journal rows of stored batches may wait in the outbox before
// they are delivered: each delivery first has the disk hold the track
// database (a sync) and runs statements of its own, costs that do not grow
// with its rows, so a few batches share one. The run's end delivers the
// rest; a sudden end leaves them to the next start.
constexpr qint64 kDeliverMs = 1000;

// One track's turn, as far as the batch it belongs to.
struct Turn {
  bool notAsAsked = false;
  QString fileToDelete;
};

}  // namespace

BatchRun::BatchRun(RunSite& site, QObject* parent) : QObject(parent), site_(site) {}

void BatchRun::start() {
  if (running_) return;
  running_ = true;
  stop_ = false;
  notChanged_ = 0;
  heldBack_.clear();
  struct Ending {
    QPointer<BatchRun> run;
    ~Ending() {
      if (!run) return;
      run->running_ = false;
      run->writing_ = false;
    }
  } ending{this};
  QPointer<BatchRun> self(this);

  site_.keepOnTop(true);
  // The list's window may close while a message waits: it is checked after each.
  QPointer<QWidget> listWindow = WindowRegistry::instance().load(wnd::kList);
  TrackListAccess* list = dynamic_cast<TrackListAccess*>(listWindow.data());
  if (!list) return;
  if (site_.allShown()) {
    site_.keepOnTop(false);
    const bool yes = msg::askYesNo(
        QStringLiteral("Opgelet ! Deze actie zal alle tracks die in de lijst staan aanpassen, bent U zeker ?"), kTitle);
    if (!self || !listWindow) return;
    if (!yes) {
      list->grid()->show();
      site_.keepOnTop(true);
      return;
    }
    site_.keepOnTop(true);
  } else {
    list->setRecordSource(listquery::markedQuery());
  }

  // Said before anything is walked; the list shows again.
  const auto refused = [&](const std::function<void()>& say) {
    site_.keepOnTop(false);
    say();
    if (!self) return;
    if (listWindow) list->grid()->show();
    site_.keepOnTop(true);
  };
  // The rows the list holds, as its last refresh found them: a track another
  // station added since is not the user's to change. Where the list lost
  // them, nothing is walked.
  QVector<qint64> ids;
  try {
    ids = list->heldIds();
  } catch (const DbError& e) {
    refused([&] { reportError(e); });
    return;
  }
  if (ids.isEmpty()) {
    refused([] { msg::info(QStringLiteral("Geen tracks geselecteerd !"), QStringLiteral("Mededeling")); });
    return;
  }
  // The connection that writes, asked for before the run counts as writing:
  // its window's hold would keep the list's connection open against the
  // take-over of the side files. Where the tracks still cannot be written,
  // the refusal of the moment, once.
  Database tracks;
  try {
    tracks = list->writableTracks();
  } catch (const DbError& e) {
    refused([&] { reportError(e); });
    return;
  }
  // The journal needs no such step: one that cannot be written waits
  // unopened, and each delivery opens it for writing (data/SyncJournal.h).

  site_.gaugeStart(static_cast<int>(ids.size()));
  list->grid()->hide();
  writing_ = true;
  try {
    walk(ids, tracks);
  } catch (const DbError& e) {  // the files could not take the run's records
    reportError(e);
  }
  if (!self) return;  // the window went during the run
  writing_ = false;

  if (listWindow && listWindow->isVisible()) {
    list->setRecordSource(list->currentQuery());
    list->grid()->show();
  }
  site_.gaugeEnd();
  site_.keepOnTop(false);
  // Also after a stop: what the run stored and could not deliver is told.
  const QString held = heldBack_;
  if (!stop_) {
    const int notChanged = notChanged_;
    msg::info(QStringLiteral("Batchverwerking afgerond"), kDoneTitle);
    if (notChanged > 0)
      msg::exclamation(QStringLiteral("Aantal tracks dat niet aangepast kon worden : %1").arg(notChanged), kDoneTitle);
  }
  if (!held.isEmpty()) reportError(held);
}

void BatchRun::walk(const QVector<qint64>& ids, const Database& tracks) {
  QPointer<BatchRun> self(this);
  RunWrites writes(tracks, site_.journal());
  // At any end of the walk, the rows still waiting and what the deliveries left.
  const auto held = qScopeGuard([&] {
    if (!self) return;
    writes.deliver();
    heldBack_ = writes.heldBack();
  });
  std::shared_ptr<const Template> shownTemplate;
  Plan current;
  int remaining = static_cast<int>(ids.size());
  int next = 0;
  QVector<Turn> batch;
  QElapsedTimer clock;
  QElapsedTimer sinceDelivery;
  sinceDelivery.start();
  // The writes of a batch's turns are made at its end, so the turns alone
  // take little time: the batch ends when its turns and its writes, at the
  // cost per track the batches before took, fill the batch's time.
  double writeMsPerTrack = kFirstWriteMsPerTrack;
  bool firstBatch = true;
  // The clock's time, read anew when a quarter second has passed: reading it
  // costs more than a turn, and the journal keeps whole seconds.
  QDateTime now = QDateTime::currentDateTime();
  QElapsedTimer sinceNow;
  sinceNow.start();
  const auto timeNow = [&] {
    if (sinceNow.elapsed() >= 250) {
      now = QDateTime::currentDateTime();
      sinceNow.restart();
    }
    return now;
  };

  while (next < ids.size() && !stop_) {
    if (!writes.begin()) {  // the files cannot take a batch: the rest stays as it is
      notChanged_ += static_cast<int>(ids.size()) - next;
      break;
    }
    batch.clear();
    clock.start();
    // The template's columns of the batch's turns are written together, one
    // statement for the turns of one template; then the marker steps and the
    // changed-track rows, in the turns' order. A track with a path of its
    // own is written at its turn, and so is one that is to be deleted, whose
    // deleted-track row comes after the rows of the turns before it.
    QVector<qint64> sameIds, markIds, changedIds;
    QVector<int> sameTurns, markTurns, changedTurns;
    const auto written = [&](bool ok, QVector<qint64>& ids, QVector<int>& turns) {
      if (!ok)
        for (int i : turns) batch[i].notAsAsked = true;
      ids.clear();
      turns.clear();
    };
    const auto flushSame = [&] {
      const QVector<qint64> refusedIds = writes.updateAll(sameIds, current.values);
      const QSet<qint64> refused(refusedIds.begin(), refusedIds.end());
      for (int i = 0; i < sameIds.size(); ++i)
        if (refused.contains(sameIds[i])) batch[sameTurns[i]].notAsAsked = true;
      sameIds.clear();
      sameTurns.clear();
    };
    const auto flushChanged = [&] {
      flushSame();  // a row copies its track as written
      written(writes.appendChanged(changedIds, timeNow()), changedIds, changedTurns);
    };
    const auto flushMarks = [&] { written(writes.clearMarks(markIds), markIds, markTurns); };
    while (next < ids.size()) {
      const std::shared_ptr<const Template> t = site_.currentTemplate();
      if (t != shownTemplate) {
        flushSame();  // written with the plan they were planned with
        shownTemplate = t;
        current = plan(*t);
      }
      const qint64 id = ids[next++];
      Turn turn;
      // The sections, then the deletion. A track another station deleted
      // meanwhile is passed over: nothing to change, delete or count.
      bool kept = true;
      QVariant storedPath;
      if (current.drive || t->deleteTracks) {
        const std::optional<QVariant> p = writes.path(id);
        kept = p.has_value();
        if (p) storedPath = *p;
      }
      if (kept) {
        const TurnWrites w = writesFor(current, storedPath);
        turn.notAsAsked = w.unfit;
        const bool ownPath = w.values.contains(QStringLiteral("path"));
        bool stored = true;
        if (ownPath || t->deleteTracks) {
          stored = writes.update(id, w.values);
          if (!stored) turn.notAsAsked = true;
        } else if (!w.values.isEmpty()) {
          sameIds << id;
          sameTurns << static_cast<int>(batch.size());
        }
        const QString pathNow = stored && ownPath ? w.values.text(QStringLiteral("path"))
                                : storedPath.isNull() ? QString()
                                                      : storedPath.toString();
        if (t->deleteTracks) {
          flushChanged();
          if (writes.remove(id, timeNow())) {
            kept = false;
            if (t->deleteFiles) turn.fileToDelete = pathNow;
          } else {
            turn.notAsAsked = true;
          }
        }
      }
      --remaining;
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!self) return;
      site_.gaugeValue(remaining);
      if (kept) {
        markIds << id;
        markTurns << static_cast<int>(batch.size());
        if (current.changes && writes.journalOpen()) {
          changedIds << id;
          changedTurns << static_cast<int>(batch.size());
        }
      }
      batch << turn;
      if (!writes.intact() || stop_) break;
      if (clock.elapsed() + writeMsPerTrack * batch.size() >= kBatchMs) break;
    }
    QElapsedTimer writing;
    writing.start();
    flushSame();
    flushMarks();
    flushChanged();
    const bool stored = writes.commit(false);
    // A batch that also put the log back into the file took longer than its
    // writes: the cost is a running mean, so batches keep about their time.
    if (!batch.isEmpty()) {
      const double last = double(writing.elapsed()) / double(batch.size());
      writeMsPerTrack = std::max(kFirstWriteMsPerTrack / 50, firstBatch ? last : (writeMsPerTrack + last) / 2);
      firstBatch = false;
    }
    if (sinceDelivery.elapsed() >= kDeliverMs) {
      writes.deliver();
      sinceDelivery.restart();
    }

    if (stored) {
      for (Turn& turn : batch) {
        if (!turn.fileToDelete.isEmpty() &&
            fileutil::deleteRegularFile(turn.fileToDelete) == fileutil::DeleteResult::Refused)
          turn.notAsAsked = true;
        if (turn.notAsAsked) ++notChanged_;
      }
    } else {
      notChanged_ += static_cast<int>(batch.size());  // nothing of the batch was stored
    }
    // Input now, with everything of the run stored: Stop, the template, other windows.
    QCoreApplication::processEvents();
    if (!self) return;
  }
}

}  // namespace batch
