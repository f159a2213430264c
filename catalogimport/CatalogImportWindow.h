#pragma once
// frmImport "Importeren vanaf CD-ROM": reads a catalogue of the old or the new
// format from a drive (or a chosen file) into its work lists, lets the user
// review, tick and preview both lists, prepares the destination, and hands
// over to the import run of the chosen format. Its state lives outside the
// window (ImportState.h); one guard keeps readings and runs from starting
// twice or losing their window under them.
#include "catalogimport/ImportLayout.h"
#include "catalogimport/ImportState.h"
#include "catalogimport/RunGuard.h"
#include "data/CatalogueColumns.h"
#include "data/SyncJournal.h"
#include "core/Database.h"
#include "core/OwnConnections.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class PreviewPlayer;

class CatalogImportWindow : public QWidget {
  Q_OBJECT
 public:
  // The load: fresh work lists from their templates, the databases opened.
  // Throws DbError naming a template or database that is missing.
  explicit CatalogImportWindow(QWidget* parent = nullptr);
  ~CatalogImportWindow() override;

  // The runs behind Start, one per format, set by the module that carries
  // them out; Start does nothing for a format without one.
  using ImportRun = std::function<void(CatalogImportWindow&)>;
  static void setImportRuns(ImportRun oldFormat, ImportRun newFormat);

  // The window's public operations.
  void oudeImport();
  void nieuweImport();
  enum class ReadOutcome {
    Missing,     // no catalogue there: nothing happened
    Read,        // the lists hold the catalogue
    Unreadable,  // refused with its message; nothing changed
    Stopped,     // ended by Annuleer or a close; nothing changed
  };
  ReadOutcome oudeInlezen();
  ReadOutcome nieuweInlezen();

  // What the runs use of the window.
  CatalogImportState& state() const { return catalogImportState(); }
  const ImportControls& controls() const { return c_; }
  RunGuard& guard() { return guard_; }
  bool oldFormat() const;
  // The work file of a format, the track, reference and TAG databases, and
  // the sync journal (kept only while state().syncOpen; it may wait for its
  // folder).
  const Database& workDatabase(catalogue::Format f) const;
  const Database& trackDatabase() const { return tracks_; }
  const Database& referenceDatabase() const { return reference_; }
  const Database& tagDatabase() const { return tags_; }
  const syncjournal::Journal& syncJournal() const { return sync_; }
  QString tempFolder() const;
  void stopPlayers();

  // The preview players (tests look at what they were given).
  PreviewPlayer* playOK() const { return players_[0].get(); }
  PreviewPlayer* playDupe() const { return players_[1].get(); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  enum Review { OK = 0, Dupe = 1 };

  void connectHandlers();
  void connectReview(Review which);
  void replaceWorkFiles();
  void openDatabases();
  void showFormat(bool old);
  void focusTab(int tab);
  void guardChanged(bool working, RunGuard::Work w);

  void sourceDriveChanged();
  void sourceDriveChosenAgain();
  void destinationDriveChanged();
  void advanced();
  void choosePath();
  void start();
  void leave();

  ReadOutcome readCatalogue(catalogue::Format f, const QString& path);
  void showReadLists(catalogue::Format f);
  QString mediumCatalogue(const QString& root, const QStringList& names) const;

  ReviewControls& review(Review which) { return which == OK ? c_.ok : c_.dupe; }
  void preview(Review which, catalogue::Format f, int row);
  void toggleKies(Review which, catalogue::Format f, int row);
  void seek(Review which, qint64 deltaMs);

  ImportControls c_;
  RunGuard guard_;
  std::array<Database, 2> work_;      // filing and runs, per format
  std::array<Database, 2> gridWork_;  // the grids' own connections, per format
  Database tracks_;
  Database reference_;
  Database tags_;
  syncjournal::Journal sync_;
  std::array<std::unique_ptr<PreviewPlayer>, 2> players_;
  bool startEnabled_ = false;
  bool closeAfterWork_ = false;
  bool settingCurrent_ = false;  // rows made current by the window load no preview
  bool readSourceAgain_ = false;  // the source drive's last reading did not read it
  QPointer<QWidget> focusBeforeWork_;
  std::unique_ptr<ownconnections::Holder> holder_;  // let go while no work goes
};

// The window for the window registry.
QWidget* createCatalogImportWindow();
