#pragma once
// frmAudioImport "Importeren van geluidsbestanden": the five-step wizard that
// imports a folder of WAV, MP2 or MP3 files as new tracks. The window gathers
// the choices and shows the progress; the import itself is an ImportRun.
#include "fileimport/AudioImportLayout.h"
#include "fileimport/RunSettings.h"
#include "data/SyncJournal.h"
#include "core/Database.h"
#include "core/OwnConnections.h"
#include "sound/AudioInfo.h"
#include "widgets/CloseAfterRun.h"

#include <QWidget>
#include <memory>

namespace audioimport {
class ImportRun;
}

class AudioImportWindow : public QWidget, public CloseAfterRun {
  Q_OBJECT
 public:
  explicit AudioImportWindow(QWidget* parent = nullptr);
  ~AudioImportWindow() override;

  audioimport::Method importMethod() const { return method_; }
  QString sourceFolder() const { return sourceFolder_; }
  int fileCount() const;
  bool running() const { return run_ != nullptr; }
  bool closesAfterRun() const override { return closeAfterRun_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void connectHandlers();
  void methodChosen(audioimport::Method m);
  void folderChosen(audioimport::Method m, const QString& folder);
  void listFolder(const QString& folder);
  QString fileName(int row) const;  // the listed file's name on disk
  void preview(int row);
  void showTag(const sound::AudioInfo& info);
  void stepChange(int step);
  void enterSettingsCheck();
  void enterDestinationCheck();
  void updateButtons();
  void chooseDestination();
  void start();
  audioimport::RunSettings runSettings() const;
  void finish();
  void closeWindow();

  AudioImportControls c_;
  Database tracks_, reference_, tagBase_;
  syncjournal::Journal journal_;
  audioimport::Method method_ = audioimport::Method::Wav;
  QString chosen_[2];  // the folder chosen in each method's folder list
  QString listed_;     // the folder File1 lists
  QString sourceFolder_;
  sound::AudioInfo ainfo_;
  std::unique_ptr<audioimport::ImportRun> run_;
  bool started_ = false;    // a run has started: there is no second one
  bool completed_ = false;  // a run ended normally
  bool closeAfterRun_ = false;
  bool selecting_ = false;  // the run selects a file: no preview of its own
  bool framed_ = false;
  std::unique_ptr<ownconnections::Holder> holder_;  // let go while no run goes
};

QWidget* createAudioImportWindow();
