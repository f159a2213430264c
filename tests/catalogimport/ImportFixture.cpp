/*
 * Builds the test setting for the catalogue import window: a temporary program install with
 * work-list templates and default settings, a temporary media folder whose subfolders act as
 * drives, and a preview player factory that gives the window logging players. install_ and
 * messages_ exist only between SetUp and TearDown, so every helper needs SetUp to have run.
 * TearDown closes every registered window before it clears the hooks those windows call and frees
 * the player logs. Drives reach the window only through the volumes variable that setDrives
 * writes, and control and chooseDrive act on the window that openWindow last showed.
 */
#include "ImportFixture.h"

#include "catalogimport/CatalogImportWindow.h"
#include "catalogimport/CatalogImportWindows.h"
#include "catalogimport/ImportState.h"
#include "data/Schema.h"
#include "widgets/DriveList.h"
#include "core/Drives.h"
#include "catalogreader/JetTable.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

// Records every call; plays nothing.
class LoggingPlayer : public PreviewPlayer {
 public:
  // log_ is not owned: the fixture frees each PlayerLog in TearDown, after the windows holding
  // these players are closed.
  explicit LoggingPlayer(PlayerLog* log) : log_(log) {}
  void configure(qint16 cb, qint16 buffers, qint32 size, qint16 device) override {
    log_->calls << QStringLiteral("configure %1 %2 %3 %4").arg(cb).arg(buffers).arg(size).arg(device);
  }
  // open always succeeds and resets position to 0, so each "open" in the log starts a fresh
  // position count.
  bool open(const QString& path) override {
    log_->calls << "open " + path;
    open_ = true;
    position_ = 0;
    return true;
  }
  bool isOpen() const override { return open_; }
  void close() override {
    log_->calls << "close";
    open_ = playing_ = false;
  }
  void play() override { log_->calls << "play"; playing_ = true; }
  void stop() override { log_->calls << "stop"; playing_ = false; }
  void pause() override { log_->calls << "pause"; playing_ = false; }
  void resume() override { log_->calls << "resume"; playing_ = true; }
  bool isPlaying() const override { return playing_; }
  qint64 position() const override { return position_; }
  void setPosition(qint64 ms) override {
    log_->calls << QStringLiteral("position %1").arg(ms);
    position_ = ms;
  }
  // The length comes from the shared log, so a test can change it on players_ before the window
  // asks; the default is 60000.
  qint64 length() const override { return log_->length; }

 private:
  PlayerLog* log_;
  bool open_ = false;
  bool playing_ = false;
  qint64 position_ = 0;
};

}  // namespace

// The failure check comes before the end check, so a failAt equal to the row count throws instead
// of returning false; -1 never matches. Example: with 3 rows and failAt 1, the first call yields
// row 0 and the second throws.
bool ListedRows::next(Row& row) {
  if (at_ == failAt_) throw JetError(JetErrorKind::Damaged, QStringLiteral("beschadigd"));
  if (at_ >= rows_.size()) return false;
  row = rows_[at_++];
  return true;
}

void ImportFixture::SetUp() {
  oldCwd_ = QDir::currentPath();
  QDir::setCurrent(media_.path());  // no drive holds it: the lists start on their first drive
  install_ = std::make_unique<TempInstall>();
  schema::createMissingWorkTemplates(install_->path("temp"));
  install_->writeDefaultIni();
  install_->loadSettings();
  messages_ = std::make_unique<ScriptedMessages>();
  // Resets the shared import state so choices from an earlier test do not carry over.
  catalogImportState() = CatalogImportState{};
  // Each player the window makes gets a new log appended, so players_ keeps creation order; the
  // QObject argument is ignored.
  setPreviewPlayerFactory([this](QObject*) {
    players_ << new PlayerLog;
    return std::make_unique<LoggingPlayer>(players_.last());
  });
  defineCatalogImportWindows();
}

void ImportFixture::TearDown() {
  WindowRegistry::instance().closeAll();
  window_ = nullptr;
  setPreviewPlayerFactory({});
  setCatalogueOpener({});
  CatalogImportWindow::setImportRuns({}, {});
  // Runs only after closeAll, because a live LoggingPlayer still writes through these pointers.
  qDeleteAll(players_);
  players_.clear();
  qunsetenv(drives::kVolumesVariable);
  messages_.reset();
  install_.reset();
  QDir::setCurrent(oldCwd_);
}

QString ImportFixture::fixture(const QString& relative) {
  return QStringLiteral(QUARNEL_FIXTURES "/catalogues/") + relative;
}

QString ImportFixture::copyMedium(const QString& fixtureTree, const QString& name) {
  const QString from = fixture(fixtureTree);
  const QString to = media_.path() + "/" + name;
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    // Mirrors the relative path: a source at from + "/kelvasto/a.mp2" lands at to +
    // "/kelvasto/a.mp2".
    const QString dst = to + src.mid(from.size());
    if (it.fileInfo().isDir()) {
      QDir().mkpath(dst);
    } else {
      QFile::copy(src, dst);
      // Makes each copy owner-writable whatever mode the fixture file has; copy results are not
      // checked.
      QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
  }
  return to;
}

QString ImportFixture::emptyDrive(const QString& name) {
  const QString to = media_.path() + "/" + name;
  QDir().mkpath(to);
  return to;
}

// Example: {"/m/dest", "/m/oldcd"} becomes "/m/dest:/m/oldcd"; the window reads it when it opens.
void ImportFixture::setDrives(const QStringList& roots) { qputenv(drives::kVolumesVariable, roots.join(':').toUtf8()); }

Database ImportFixture::openWork(catalogue::Format f) const {
  return Database::open(install_->path("temp/" + catalogue::workFile(f)));
}

QList<Row> ImportFixture::workRows(catalogue::Format f, bool dupes) const {
  // dupes reads the duplicates table, whatever the format; otherwise the format's new-tracks table
  // is read.
  const QString table = dupes ? catalogue::dupesTable() : catalogue::newTracksTable(f);
  const QVector<Row> rows = openWork(f).rows(QStringLiteral("SELECT * FROM [%1] ORDER BY id").arg(table));
  return QList<Row>(rows.begin(), rows.end());
}

QStringList ImportFixture::performers() const {
  QStringList out;
  for (const Row& r : open("data.mdb").rows("SELECT Uitvoerder FROM Uitvoerder ORDER BY id"))
    out << r.text("Uitvoerder");
  return out;
}

void ImportFixture::addTrack(const QString& artiest, const QVariant& titel) {
  open("quarnel.mdb").insert("Audio", Row{{"Artiest", artiest}, {"Titel", titel}, {"Type", "HITS"}});
}

void ImportFixture::addPerformer(const QString& name) {
  open("data.mdb").insert("Uitvoerder", Row{{"Uitvoerder", name}});
}

CatalogImportWindow* ImportFixture::openWindow() {
  window_ = qobject_cast<CatalogImportWindow*>(WindowRegistry::instance().show(QStringLiteral("frmImport")));
  QApplication::processEvents();
  return window_;
}

void ImportFixture::chooseDrive(DriveList* list, const QString& root) {
  const int to = list->findData(root);
  // A failed ASSERT here only leaves this helper; the calling test keeps running unless it checks
  // for fatal failures.
  ASSERT_GE(to, 0) << root.toStdString();
  // Opens the list and clicks the drive, so that only that drive is chosen.
  list->showPopup();
  QAbstractItemView* view = list->view();
  const QRect item = view->visualRect(list->model()->index(to, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  QApplication::processEvents();
  ASSERT_EQ(list->currentIndex(), to);
}
