#include "ListFixture.h"

#include "tracklist/ListChoosers.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for a window of another folder.
void defineStandIn(const QString& name) {
  WindowRegistry::instance().define(name, {WindowKind::TopLevel, false, [] { return new QWidget; }});
}

// Looks up a chooser's button by its object name cmdSelect<index>; returns null when the chooser
// is not open or has no button of that index.
QPushButton* chooserButton(const QString& chooser, int index) {
  QWidget* w = WindowRegistry::instance().window(chooser);
  return w ? w->findChild<QPushButton*>(QStringLiteral("cmdSelect%1").arg(index)) : nullptr;
}

bool loaded(const QString& name) {
  // Delivers pending deferred deletions first, so a window already scheduled for deletion has gone
  // before the registry is asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return WindowRegistry::instance().isLoaded(name);
}

}  // namespace

TEST_F(ListFixture, ImportChooserOpensTheImportsAndClosesOnlyByItsLastButton) {
  defineStandIn("frmImport");
  defineStandIn("frmAudioImport");
  ASSERT_NE(openList(), nullptr);
  clickButton(5);
  QWidget* chooser = WindowRegistry::instance().window("frmAddCD");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), "Tracks importeren");
  EXPECT_EQ(chooserButton("frmAddCD", 2), nullptr);  // the array has no index 2
  EXPECT_EQ(chooserButton("frmAddCD", 0)->text(), "Kelvasto cd's importeren");

  QTest::mouseClick(chooserButton("frmAddCD", 0), Qt::LeftButton);
  EXPECT_TRUE(loaded("frmImport"));
  EXPECT_TRUE(loaded("frmAddCD"));
  QTest::mouseClick(chooserButton("frmAddCD", 1), Qt::LeftButton);
  EXPECT_TRUE(loaded("frmAudioImport"));
  EXPECT_TRUE(loaded("frmAddCD"));
  EXPECT_EQ(chooserButton("frmAddCD", 3)->text(), "Verlaat dit scherm");
  QTest::mouseClick(chooserButton("frmAddCD", 3), Qt::LeftButton);
  EXPECT_FALSE(loaded("frmAddCD"));
}

TEST_F(ListFixture, EveryExportChooserButtonOpensTheAudioCdWindowAndStaysOpen) {
  ASSERT_NE(openList(), nullptr);
  list()->buttonClick(6);  // hidden button: only reachable by code
  QWidget* chooser = WindowRegistry::instance().window("frmExport");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), "Exporteren");
  const char* captions[] = {"Exporteren naar andere locatie", "Expoteren naar Audio CD", "Sluit dit venster"};
  for (int i = 0; i < 3; ++i) {
    // Before each click the writer is defined anew and closed, so only that click can make it
    // loaded again.
    defineStandIn("frmAudioCDWriter");
    WindowRegistry::instance().close("frmAudioCDWriter");
    EXPECT_FALSE(loaded("frmAudioCDWriter"));
    QPushButton* b = chooserButton("frmExport", i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), captions[i]);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(loaded("frmAudioCDWriter")) << i;
    EXPECT_TRUE(loaded("frmExport")) << i;
  }
}
