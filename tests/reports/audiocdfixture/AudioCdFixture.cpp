/*
 * Test helpers over a track list and the audio-CD window: SetUp installs a CD-writer factory that
 * hands out a scripted fake (or the default writer when useFake_ is false), and the other methods
 * drive the window the way a user does. Windows reach the window_ pointer through the registry,
 * and dropRow, clickListRow, click, listColumn and panel all need window_ set first.
 */
#include "AudioCdFixture.h"

#include "cdwriter/Recorders.h"
#include "reports/AudioCdWindows.h"
#include "reports/TrackDropList.h"
#include "tracklist/ListChoosers.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void AudioCdFixture::SetUp() {
  ListFixture::SetUp();
  defineAudioCdWindows();
  // Each writer the window asks for is counted in writersMade_; fake_ points at the latest fake,
  // built from script_ as it stands at that moment.
  cdwriter::setFactory([this]() -> std::unique_ptr<cdwriter::CdWriter> {
    ++writersMade_;
    if (!useFake_) return cdwriter::createDefault();
    auto f = std::make_unique<FakeCdWriter>(script_);
    fake_ = f.get();
    return f;
  });
}

void AudioCdFixture::TearDown() {
  // Windows are closed and their deferred deletes run while the factory is still set; only then is
  // the factory cleared and the list fixture torn down.
  WindowRegistry::instance().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  cdwriter::setFactory({});
  window_ = nullptr;
  ListFixture::TearDown();
}

void AudioCdFixture::addTracks(const QStringList& paths) {
  for (int i = 0; i < paths.size(); ++i) {
    Row r;
    // The performer is zero-padded to three digits so that sorting by performer keeps index order:
    // "Artist 002" sorts before "Artist 010", whereas "Artist 2" would sort after "Artist 10".
    r.set("Artiest", QStringLiteral("Artist %1").arg(i, 3, 10, QLatin1Char('0')));
    r.set("Titel", QStringLiteral("Title %1").arg(i));
    r.set("Type", "HITS");
    r.set("path", paths[i]);
    db_.insert("Audio", r);
  }
}

AudioCdWindow* AudioCdFixture::openFromChooser() {
  if (!list_) openList();
  list_->buttonClick(6);  // the export chooser (a hidden toolbar button)
  QWidget* chooser = WindowRegistry::instance().window("frmExport");
  // Returns nullptr when the chooser did not open.
  if (!chooser) return nullptr;
  QTest::mouseClick(chooser->findChild<QPushButton*>("cmdSelect1"), Qt::LeftButton);
  window_ = qobject_cast<AudioCdWindow*>(WindowRegistry::instance().window("frmAudioCDWriter"));
  return window_;
}

AudioCdWindow* AudioCdFixture::openWindow() {
  window_ = qobject_cast<AudioCdWindow*>(WindowRegistry::instance().show("frmAudioCDWriter"));
  return window_;
}

void AudioCdFixture::dropRow(int row) {
  TrackGridView* grid = list_->grid();
  // The grid's model holds only the rows on screen, so the list row is turned into a screen row:
  // with topRow 40, row 45 is screen row 5.
  const QRect cell = grid->visualRect(grid->model()->index(row - grid->topRow(), 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  window_->dropFrom(grid);
  QCoreApplication::processEvents();
}

void AudioCdFixture::clickListRow(int row) {
  TrackDropList* l = window_->controls().ListView1;
  const QRect r = l->visualItemRect(l->topLevelItem(row));
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

void AudioCdFixture::click(const char* button) {
  QTest::mouseClick(window_->findChild<QPushButton*>(button), Qt::LeftButton);
}

QStringList AudioCdFixture::listColumn(int column) const {
  QStringList out;
  TrackDropList* l = window_->controls().ListView1;
  for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(column);
  return out;
}

QString AudioCdFixture::panel(int n) const {
  return window_->findChild<QLabel*>(QStringLiteral("Panel%1").arg(n))->text();
}

void AudioCdFixture::whenModal(const QString& name, std::function<void(QWidget*)> work) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name, work] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m->objectName() != name || !m->isVisible()) return;
    // The timer is stopped before work runs, so a nested event loop inside work cannot call it a
    // second time.
    timer->stop();
    timer->deleteLater();
    work(m);
  });
  timer->start();
}
