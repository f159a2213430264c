#include "catalogimport/ImportRuns.h"

#include "catalogimport/CatalogImportWindow.h"
#include "catalogimport/CatalogueImport.h"
#include "widgets/DriveList.h"
#include "widgets/ErrorReport.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <optional>

namespace importrun {
namespace {

using catalogue::Format;

const QString kRefused = QStringLiteral("Foutmelding");
const QString kRunTitle = QStringLiteral("Importeren vanaf CDROM");

// The destination of the run, or nothing after the format's refusal.
std::optional<Places> entryCheck(CatalogImportWindow& w, Format f) {
  const ImportControls& c = w.controls();
  CatalogImportState& s = w.state();
  Places places;
  if (f == Format::Old) {
    const QString from = c.drive1->root();
    const QString to = c.drive2->root();
    if (to.isEmpty() || to == from) {
      msg::exclamation(QStringLiteral("Doelbestemming kan niet dezelfde zijn als Bron"), kRefused);
      c.drive2->setFocus(Qt::OtherFocusReason);
      return std::nullopt;
    }
    s.destinationRoot = to;
    places.sourceRoot = s.listsFrom(f);
    places.targetRoot = to;
  } else {
    // Taken as typed: " " or a relative text names no destination.
    const QString folder = c.txtDoel->text();
    if (!QDir::isAbsolutePath(folder) || !fileutil::folderExists(folder)) {
      msg::exclamation(QStringLiteral("Geef een bestemming op voor de bestanden"), kRefused);
      c.txtDoel->setFocus(Qt::OtherFocusReason);
      return std::nullopt;
    }
    s.destinationRoot = folder;
    // The medium the lists were read from, also when the catalogue was chosen
    // with "Geavanceerd" on another drive than the source drive list shows.
    places.sourceRoot = s.listsFrom(f);
    places.targetRoot = folder;
  }
  places.copyFiles = !c.chkBestanden->isChecked();
  return places;
}

Hooks windowHooks(CatalogImportWindow& w) {
  const ImportControls& c = w.controls();
  Hooks h;
  h.status = [label = c.lblStatus](const QString& text) { label->setText(text); };
  h.passStarted = [bar = c.barStatus](qint32 count) {
    if (count > 0) {
      bar->setRange(0, count);
      bar->setValue(0);
      bar->setVisible(true);
    } else {
      bar->setVisible(false);
    }
  };
  h.rowDone = [bar = c.barStatus](qint32 done) { bar->setValue(done); };
  h.yield = [] { QCoreApplication::processEvents(); };
  h.repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  h.stopRequested = [&w] { return w.guard().stopRequested(); };
  h.importType = [&w] { return int(w.state().importType); };
  return h;
}

void runImport(CatalogImportWindow& w, Format f) {
  const std::optional<Places> places = entryCheck(w, f);
  if (!places) return;
  if (w.guard().busy()) return;
  Databases dbs{w.workDatabase(f), w.trackDatabase(), w.referenceDatabase(), w.tagDatabase(),
                w.state().syncOpen ? w.syncJournal() : syncjournal::Journal()};
  // Before the run counts as running (its hold would keep the take-over
  // out). A refusal is told once, as every error of a step, and no row is
  // walked; the window stays for a run once its cause has gone.
  takeForWriting(dbs);
  RunGuard::Scope work(w.guard(), RunGuard::Work::ImportRun);
  if (!work.started()) return;

  const Settings& s = settings();
  CatalogueImport run(f, dbs, *places, ExportChoice{s.exportNewTracks, s.extendedExport, s.exportFolder},
                      windowHooks(w));
  const Report report = run.run();

  if (!report.fatal.isEmpty()) reportError(report.fatal);
  if (!report.problems.isEmpty()) msg::exclamation(report.problems.join(QLatin1Char('\n')), kRunTitle);
  if (!report.heldBack.isEmpty()) reportError(report.heldBack);
  if (report.fatal.isEmpty() && !report.stopped)
    msg::info(QStringLiteral("Importeren is voltooid !"), kRunTitle);
  // While the run holds the window this only asks for the close, which follows
  // as the guard ends; a second Start cannot import the rows again.
  w.close();
}

}  // namespace

void oudeImport(CatalogImportWindow& window) { runImport(window, Format::Old); }
void nieuweImport(CatalogImportWindow& window) { runImport(window, Format::New); }

}  // namespace importrun
