#pragma once
// frmBatch "Globale bewerking": the template of changes for many tracks at
// once, the choice of tracks (all shown in the list, or all marked), and the
// delete frame. Start hands it to the batch run (batch/BatchRun).
#include "batch/BatchLayout.h"
#include "batch/BatchRun.h"
#include "data/SyncJournal.h"
#include "core/Database.h"
#include "core/OwnConnections.h"
#include "widgets/CloseAfterRun.h"

#include <QWidget>
#include <memory>

class BatchWindow : public QWidget, public batch::RunSite, public CloseAfterRun {
  Q_OBJECT
 public:
  explicit BatchWindow(QWidget* parent = nullptr);

  const BatchControls& controls() const { return c_; }
  bool syncOpen() const { return sync_.kept(); }  // SyncOpen
  bool running() const { return run_->running(); }
  const batch::BatchRun& run() const { return *run_; }
  bool closesAfterRun() const override { return closeAfterRun_; }

  // batch::RunSite
  bool allShown() const override;
  std::shared_ptr<const batch::Template> currentTemplate() override;
  const syncjournal::Journal& journal() const override { return sync_; }
  void keepOnTop(bool on) override;
  void gaugeStart(int count) override;
  void gaugeValue(int remaining) override;
  void gaugeEnd() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void loadLists();
  void watchTemplate();
  void start();
  void allShownChosen();
  batch::Template readTemplate();

  BatchControls c_;
  Database reference_;
  syncjournal::Journal sync_;
  batch::BatchRun* run_ = nullptr;
  std::shared_ptr<const batch::Template> template_;  // as last read; null once a control changed
  bool closeAfterRun_ = false;
  std::unique_ptr<ownconnections::Holder> holder_;  // let go while no run goes
};
