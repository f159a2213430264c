#pragma once
// The batch run: the batch window's template applied to the track list's
// tracks, all shown ones after a question or the marked ones, one track's
// turn after the other, with a gauge counting down, journal rows while the
// window holds the journal open, and a message at the end.
//
// The run takes the ids of the rows the list holds (as its last refresh
// found them, in its order) when it counts them and walks those, so that the
// list can be sorted, filtered or closed meanwhile; each track is read as it
// stands at its turn, and one deleted meanwhile is passed over. Where the
// list has lost those ids, the run says so and walks nothing. Before it
// walks, it takes the list's connection for writing, letting the program's
// other connections go where that lets it take the side files over; where
// the tracks still cannot be written it says why, once, and walks nothing.
// No one replaces that connection under the walk. It yields to
// the window system once per track; input (a click, a key) is taken between
// two batches of turns, when nothing of the run is left unstored, so that
// another window's save never waits on the run.
#include "batch/BatchTemplate.h"
#include "data/SyncJournal.h"
#include "core/Database.h"

#include <QObject>
#include <QVector>
#include <memory>

namespace batch {

// What the run asks of its window.
class RunSite {
 public:
  virtual ~RunSite() = default;
  virtual bool allShown() const = 0;  // OptAll is chosen
  // The template as the controls hold it now; read for every turn.
  virtual std::shared_ptr<const Template> currentTemplate() = 0;
  virtual const syncjournal::Journal& journal() const = 0;  // none: no journal rows
  virtual void keepOnTop(bool on) = 0;
  virtual void gaugeStart(int count) = 0;  // maximum and value, shown
  virtual void gaugeValue(int remaining) = 0;
  virtual void gaugeEnd() = 0;  // hidden
};

class BatchRun : public QObject {
  Q_OBJECT
 public:
  explicit BatchRun(RunSite& site, QObject* parent = nullptr);

  // From Start to the run's end, its question included.
  bool running() const { return running_; }
  // While the run walks with the connection that writes, which it asked
  // for before: its window's hold keeps that connection then (a hold that
  // kept it before would keep the run's own take-over of the side files out).
  bool writing() const { return writing_; }
  // The whole run; returns at its end. Does nothing while a run is going.
  void start();
  // Ends a run after the current track, without its closing messages.
  void requestStop() { stop_ = running_; }

  // The tracks of the last run that were not changed as asked.
  int notChanged() const { return notChanged_; }

 private:
  void walk(const QVector<qint64>& ids, const Database& tracks);

  RunSite& site_;
  bool running_ = false;
  bool writing_ = false;
  bool stop_ = false;
  int notChanged_ = 0;
  QString heldBack_;  // what the run's journal rows still hold back, told at its end
};

}  // namespace batch
