// The printed list of conflict pairs on a network folder, where an open read
// of quarnel.mdb holds every other connection's commit off: with the preview
// of a long list left on its first page, another station's write commits at
// once and this station's own editor stores what the user typed.
#include "EditorTestSupport.h"

#include "reflists/RefListWindows.h"
#include "reportengine/ReportWindow.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class ConflictPrintBesideStations : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    defineRefListWindows();
    mdi_.resize(1200, 800);
    mdi_.show();
    WindowRegistry::instance().setMdiArea(&mdi_);
    installTemplate(inst, "quarnel-conflict.rpt");
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmRapport") delete w;
    EditorTest::TearDown();
    WindowRegistry::instance().setMdiArea(nullptr);
  }
  // The conflict window's print button, as the user clicks it; the preview it opened.
  report::ReportWindow* printPairs() {
    QWidget* w = WindowRegistry::instance().show("frmConflict");
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    auto* bar = w->findChild<QToolBar*>("tlbConflict");
    EXPECT_NE(bar, nullptr);
    if (!bar) return nullptr;
    QTest::mouseClick(bar->widgetForAction(bar->actions().at(3)), Qt::LeftButton);  // "Lijst afdrukken"
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* preview = qobject_cast<report::ReportWindow*>(top); preview && preview->isVisible()) return preview;
    ADD_FAILURE() << "no preview";
    return nullptr;
  }
  QString tracksPath() const { return inst.dbFolder() + "/quarnel.mdb"; }

  NetworkFolderMode network_;  // before the fixture opens a file
  QMdiArea mdi_;
};

TEST_F(ConflictPrintBesideStations, APreviewLeftOnItsFirstPageHoldsNoWriteOff) {
  PrinterSeam seam("Kantoor");
  tracksDb.transaction([&] {
    for (int i = 1; i <= 300; ++i)
      tracksDb.insert("Conflict", {{"Naam1", QStringLiteral("UITVOERDER %1").arg(i, 3, 10, QLatin1Char('0'))},
                                   {"Naam2", QStringLiteral("ANDERE %1").arg(i, 3, 10, QLatin1Char('0'))}});
  });
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 165000));  // plays the 2:45 that is stored
  const qint64 id = insertTrack(stored);
  const qint64 other = insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  ScriptedMessages msgs;

  report::ReportWindow* preview = printPairs();
  ASSERT_NE(preview, nullptr);
  ASSERT_GE(preview->report()->pageCount(), 7);
  EXPECT_EQ(preview->currentPage(), 0);
  EXPECT_EQ(preview->findChild<QLabel*>("lblPagina")->text(),
            QStringLiteral("Pagina 1 van %1").arg(preview->report()->pageCount()));

  // Another station's save, with the preview on its first page.
  EXPECT_EQ(writeWithoutWaiting(tracksPath(), "UPDATE Audio SET Titel = ? WHERE id = ?", {"Strong Enough", other}).toStdString(), "");
  EXPECT_EQ(writeWithoutWaiting(tracksPath(), "INSERT INTO Conflict (Naam1, Naam2) VALUES ('ABBA', 'CHER')").toStdString(), "");

  // This station's own editor.
  openOn(id);
  type("txtTitel", "Waterloo (live)");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_EQ(track(id).text("Titel"), "WATERLOO (LIVE)");
  EXPECT_EQ(track(other).text("Titel"), "Strong Enough");

  // The preview pages on through the pairs it read, the last one last.
  QTest::mouseClick(preview->findChild<QToolButton*>("cmdLaatste"), Qt::LeftButton);
  EXPECT_EQ(preview->currentPage(), preview->report()->pageCount() - 1);
  const report::RowSet& rows = preview->report()->rows();
  ASSERT_EQ(rows.size(), 300);
  EXPECT_EQ(rows.value(299, "Naam1").toString(), "UITVOERDER 300");
}

}  // namespace
