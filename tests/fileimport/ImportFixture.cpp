#include "ImportFixture.h"

#include "data/Schema.h"
#include "fileimport/AudioImportWindows.h"
#include "fileimport/FolderTree.h"
#include "core/Drives.h"
#include "TagFiles.h"
#include "WavFile.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

void AudioImportFixture::SetUp() {
  oldCwd_ = QDir::currentPath();
  QDir::setCurrent(drive_.path());
  install_ = std::make_unique<TempInstall>();
  configure(QString());
  messages_ = std::make_unique<ScriptedMessages>();
  qputenv(drives::kVolumesVariable, drive_.path().toUtf8());
  defineAudioImportWindows();
}

void AudioImportFixture::TearDown() {
  WindowRegistry::instance().closeAll();
  window_ = nullptr;
  qunsetenv(drives::kVolumesVariable);
  messages_.reset();
  install_.reset();
  QDir::setCurrent(oldCwd_);
}

void AudioImportFixture::configure(const QString& exportLines) {
  install_->writeDefaultIni(exportLines);
  install_->loadSettings();
}

void AudioImportFixture::withJournal(const QString& moreExportLines) {
  const QString sync = install_->path("sync");
  QDir().mkpath(sync + "/data");
  schema::createDatabase(sync + "/data/quarsync.mdb", schema::DbFile::Sync);
  configure(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n%2").arg(sync, moreExportLines));
}

QString AudioImportFixture::folder(const QString& name) const {
  const QString f = drive_.path() + "/" + name;
  QDir().mkpath(f);
  return f;
}

QString AudioImportFixture::wav(const QString& folderName, const QString& fileName, long ms) const {
  const QString path = folder(folderName) + "/" + fileName;
  return writeWavMs(path, ms) ? path : QString();
}

QString AudioImportFixture::mp3(const QString& folderName, const QString& fileName) const {
  return copyMp3Fixture(folder(folderName), fileName);
}

AudioImportWindow* AudioImportFixture::openWindow() {
  window_ = qobject_cast<AudioImportWindow*>(WindowRegistry::instance().show(QStringLiteral("frmAudioImport")));
  if (window_) QApplication::processEvents();
  return window_;
}

QPushButton* AudioImportFixture::wizardButton(const char* name) const { return control<QPushButton>(name); }

int AudioImportFixture::step() const {
  const auto* wizard = control<QWidget>("ISWizard1");
  return wizard ? wizard->property("step").toInt() : 0;
}

void AudioImportFixture::click(const char* name) {
  auto* w = control<QAbstractButton>(name);
  ASSERT_NE(w, nullptr) << name;
  ASSERT_TRUE(w->isEnabled()) << name << " is off";
  ASSERT_TRUE(w->isVisible()) << name << " is not shown";
  // An option or tick box answers a click on its mark (the box may be wider than its caption).
  const bool marked = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, marked ? QPoint(8, w->height() / 2) : w->rect().center());
  QApplication::processEvents();
}

void AudioImportFixture::type(const char* name, const QString& text) {
  QWidget* box = control<QWidget>(name);
  ASSERT_NE(box, nullptr) << name;
  QLineEdit* edit = qobject_cast<QLineEdit*>(box);
  if (!edit) edit = qobject_cast<QComboBox*>(box)->lineEdit();
  box->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void AudioImportFixture::chooseFolder(const QString& path) {
  const bool mpeg = control<QRadioButton>("optImportMethod1")->isChecked();
  auto* tree = control<FolderTree>(mpeg ? "dirMP3" : "dirWAV");
  ASSERT_NE(tree, nullptr);
  auto* model = qobject_cast<QStandardItemModel*>(tree->model());
  QStandardItem* at = model->item(0);
  const QString rest = QDir::cleanPath(path).mid(QDir::cleanPath(tree->root()).size());
  for (const QString& name : rest.split('/', Qt::SkipEmptyParts)) {
    tree->expand(at->index());
    QApplication::processEvents();
    QStandardItem* child = nullptr;
    for (int r = 0; r < at->rowCount() && !child; ++r)
      if (at->child(r)->text() == name) child = at->child(r);
    ASSERT_NE(child, nullptr) << "no folder " << name.toStdString();
    at = child;
  }
  tree->scrollTo(at->index());
  const QRect cell = tree->visualRect(at->index());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
}

QStringList AudioImportFixture::listedFiles() const {
  QStringList out;
  auto* list = control<QListWidget>("File1");
  for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void AudioImportFixture::walkToStart(bool mpeg, const QString& source, const StepThree& v, const QString& copyTo) {
  if (!window_) ASSERT_NE(openWindow(), nullptr);
  click(mpeg ? "optImportMethod1" : "optImportMethod0");
  next();
  chooseFolder(source);
  next();
  type("txtSep", v.separator);
  type("cobTaal", v.language);
  type("cobTempo", v.tempo);
  type("cobGenre", v.genre);
  type("txtJaar", v.year);
  type("txtUren", v.hours);
  type("txtMix", v.mix);
  if (v.category) click(v.category);
  next();
  if (step() != 4) return;
  if (!copyTo.isEmpty()) {
    click("optCopy");
    type("txtDest", copyTo);
  }
  next();
}

QList<Row> AudioImportFixture::tracks() const {
  const QVector<Row> rows = install_->open("quarnel.mdb").rows("SELECT * FROM Audio ORDER BY id");
  return QList<Row>(rows.begin(), rows.end());
}

QList<Row> AudioImportFixture::journalRows() const {
  const QString path = install_->path("sync/data/quarsync.mdb");
  if (!QFile::exists(path)) return {};
  const QVector<Row> rows = Database::open(path).rows("SELECT * FROM Audio ORDER BY rowid");
  return QList<Row>(rows.begin(), rows.end());
}

QList<Row> AudioImportFixture::tagRows() const {
  const QVector<Row> rows = install_->open("tagbase.mdb").rows("SELECT * FROM Tracks ORDER BY id");
  return QList<Row>(rows.begin(), rows.end());
}

QStringList AudioImportFixture::names(const char* table, const char* column) const {
  QStringList out;
  for (const Row& r : install_->open("data.mdb").rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id").arg(column, table)))
    out << r.text(QString::fromLatin1(column));
  return out;
}

QStringList AudioImportFixture::exportLines() const {
  QFile f(install_->exportFolder() + "/quarnelexport.log");
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void AudioImportFixture::addTrack(const Row& row) const { install_->open("quarnel.mdb").insert("Audio", row); }
