/*
 * Helpers for batch window tests, built on ListFixture. withJournal sets up a sync database and
 * the settings that point to it. openBatch opens the list if needed and shows frmBatch through the
 * list's button 7. The remaining helpers drive named controls with simulated mouse and key events
 * and read back the Audio table.
 */
#include "BatchFixture.h"

#include "batch/BatchWindows.h"
#include "data/Schema.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

void BatchFixture::SetUp() {
  ListFixture::SetUp();
  defineBatchWindows();
}

void BatchFixture::withJournal() {
  QDir(install_->programFolder()).mkpath("sync/data");
  schema::createDatabase(journalPath(), schema::DbFile::Sync);
  // The settings are reloaded after the ini is written, so Synchro and SyncLoc are in effect.
  install_->writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(install_->path("sync")));
  install_->loadSettings();
}

QStringList BatchFixture::journalRows() const {
  QStringList out;
  // Rows come in insertion order, each formatted as "Action tracknr".
  for (const Row& r : journal().rows("SELECT Action, tracknr FROM Audio ORDER BY rowid"))
    out << QStringLiteral("%1 %2").arg(r.text("Action"), r.text("tracknr"));
  return out;
}

BatchWindow* BatchFixture::openBatch() {
  if (!list_) openList();
  clickButton(7);
  batch_ = qobject_cast<BatchWindow*>(WindowRegistry::instance().window("frmBatch"));
  EXPECT_NE(batch_, nullptr);
  // Pending events are handled before the caller acts on the window.
  if (batch_) QApplication::processEvents();
  return batch_;
}

void BatchFixture::tick(const char* name) {
  auto* box = control<QWidget>(name);
  // Clicks near the left edge at mid-height, where the box itself sits rather than its label.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void BatchFixture::type(const char* name, const QString& text) {
  QWidget* w = control<QWidget>(name);
  QLineEdit* edit = qobject_cast<QLineEdit*>(w);
  // An editable combo takes the keys in its own line edit; a combo without one leaves edit null
  // and fails the assert.
  if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
  ASSERT_NE(edit, nullptr) << name;
  edit->setFocus();
  // Selecting all and pressing Backspace clears the old text through key events before the new
  // text is typed.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void BatchFixture::pick(const char* name, int entry) {
  auto* combo = control<QComboBox>(name);
  combo->setFocus();
  // Presses Down entry+1 times, e.g. three presses for entry 2; the assert confirms where the
  // selection landed.
  for (int i = 0; i <= entry; ++i) QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(combo->currentIndex(), entry) << name;
}

void BatchFixture::clickStart() { QTest::mouseClick(control<QPushButton>("cdmStart"), Qt::LeftButton); }
void BatchFixture::clickStop() { QTest::mouseClick(control<QPushButton>("cmdStop"), Qt::LeftButton); }
void BatchFixture::chooseMarked() {
  auto* opt = control<QRadioButton>("OptMark");
  QTest::mouseClick(opt, Qt::LeftButton, {}, QPoint(8, opt->height() / 2));
}

QVariant BatchFixture::column(qint64 id, const QString& name) const {
  // The column name is pasted into the SQL inside brackets, while the id is bound as a parameter.
  return db_.scalar(QStringLiteral("SELECT [%1] FROM Audio WHERE id = ?").arg(name), {id});
}

void BatchFixture::writeFile(const QString& path) const {
  // WriteOnly truncates any existing file, so it ends up holding just the four bytes "RIFF".
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("RIFF");
}
