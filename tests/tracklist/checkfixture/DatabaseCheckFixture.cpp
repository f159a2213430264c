/*
 * Drives the database check the way a user does, through the track list's UI, and reads its result
 * back from the database. addComplete inserts Audio rows, filling any column the caller left out
 * with a default and writing a one-second WAV file when no path is given. startCheck opens the
 * options window with clickButton(8), ticks the chosen boxes with the mouse and clicks Start.
 * waitForTheCheck polls until the list reports that no check is running. runCheck runs both in
 * order, then expects the grid shown, an empty status label and the options window gone. markedIds
 * and marked list the rows whose Marker is non-zero.
 */
#include "DatabaseCheckFixture.h"

#include "WavFile.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// A WAV file is written only when extra has no path, so a test can supply its own path, including
// one with no file behind it.
qint64 DatabaseCheck::addComplete(const QString& name, Row extra) {
  if (!extra.contains("path")) {
    const QString path = install_->path(name + ".wav");
    writeWavMs(path, 1000);
    extra.set("path", path);
  }
  const std::pair<const char*, QVariant> defaults[] = {
      {"Artiest", name}, {"Titel", "t"}, {"Type", "HITS"}, {"Jaartal", 1980},
      {"Genre", "x"},    {"Tempo", "x"}, {"Taal", "x"}};
  // A default fills only a column extra lacks: addComplete("A") stores Artiest "A", Titel "t" and
  // Jaartal 1980.
  for (const auto& [column, value] : defaults)
    if (!extra.contains(column)) extra.set(column, value);
  return db_.insert("Audio", extra);
}

QWidget* DatabaseCheck::optionsWindow() { return WindowRegistry::instance().window("frmDatabaseCheck"); }

QString DatabaseCheck::optionsShown() {
  QWidget* w = optionsWindow();
  if (!w || !w->isVisible()) return QStringLiteral("closed");
  QStringList ticked;
  for (const char* name : {"chkDatabase", "chkFiles", "chkTime"}) {
    auto* box = w->findChild<QCheckBox*>(name);
    if (box && box->isChecked()) ticked << QString::fromLatin1(name);
  }
  const bool start = w->findChild<QPushButton*>("cmdStart")->isEnabled();
  return QStringLiteral("open: %1; %2").arg(ticked.join(' '), start ? "Start" : "no Start");
}

std::shared_ptr<const QString> DatabaseCheck::optionsWhenTheListWent() {
  auto seen = std::make_shared<QString>(QStringLiteral("list not gone"));
  // The shared_ptr keeps the string alive for the lambda after the caller drops its copy. The
  // lambda also uses this, so the fixture must still exist when the list is destroyed.
  QObject::connect(list(), &QObject::destroyed, [this, seen] { *seen = optionsShown(); });
  return seen;
}

void DatabaseCheck::startCheck(bool data, bool files, bool lengths) {
  clickButton(8);
  QWidget* w = optionsWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->windowTitle(), "Database controle");
  const std::pair<const char*, bool> boxes[] = {{"chkDatabase", data}, {"chkFiles", files}, {"chkTime", lengths}};
  for (auto [name, tick] : boxes) {
    auto* box = w->findChild<QCheckBox*>(name);
    ASSERT_NE(box, nullptr);
    // Every box must start unticked, which catches a window that reopens keeping earlier ticks.
    EXPECT_FALSE(box->isChecked()) << name;
    if (tick) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_EQ(box->isChecked(), tick) << name;
  }
  QTest::mouseClick(w->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
}

void DatabaseCheck::waitForTheCheck() {
  ASSERT_TRUE(waitUntil([this] { return !list()->checkRunning(); }));
  // Pending events are handled here so that callers inspect the widgets as they stand after the
  // check.
  QApplication::processEvents();
}

void DatabaseCheck::runCheck(bool data, bool files, bool lengths) {
  startCheck(data, files, lengths);
  waitForTheCheck();
  // A failed ASSERT inside the helpers only returns from those helpers, so this check also stops
  // runCheck.
  if (HasFatalFailure()) return;
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_EQ(list()->findChild<QLabel*>("lblStatus")->text().trimmed(), "");
  EXPECT_EQ(optionsWindow(), nullptr);  // it closes when the check has ended
}

QList<qint64> DatabaseCheck::markedIds() const {
  QList<qint64> out;
  for (const Row& r : db_.rows("SELECT id FROM Audio WHERE Marker <> 0 ORDER BY id")) out << r.integer("id");
  return out;
}

QStringList DatabaseCheck::marked() const {
  QStringList out;
  // Sorted by Artiest, not by id, so tests can compare against names in alphabetical order.
  for (const Row& r : db_.rows("SELECT Artiest FROM Audio WHERE Marker <> 0 ORDER BY Artiest")) out << r.text("Artiest");
  return out;
}
