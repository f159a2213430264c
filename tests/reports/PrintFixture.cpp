/*
 * Sets up the print tests on top of the list fixture and drives the print and statistics windows
 * the way a user would. SetUp creates the missing work templates in temp/, installs six report
 * templates, puts a printer seam with one named printer in place and defines the print windows.
 * TearDown undoes this in reverse order. The helpers open the print window through the track
 * list's toolbar, click named controls, wait for PrintWindow::requestEnded, and read
 * temp/print.mdb back in rowid order. printPreviewFile finds the PDF that was written by comparing
 * the seam's job count before and after the click.
 */
#include "PrintFixture.h"

#include "data/Schema.h"
#include "reportengine/ReportWindow.h"
#include "reports/PrintWindow.h"
#include "reports/PrintWindows.h"
#include "reports/StatisticsWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

void PrintFixture::SetUp() {
  ListFixture::SetUp();
  // Creates only the work templates that temp/ lacks; the tests read the print template from it as
  // temp/cleanprint.mdb.
  schema::createMissingWorkTemplates(install_->path("temp"));
  for (const char* t : {"quarnel-alg.rpt", "quarnel-all.rpt", "quarnel-jaar.rpt", "quarnel-taal.rpt",
                        "quarnel-genre.rpt", "quarnel-tempo.rpt"})
    installTemplate(*install_, QString::fromLatin1(t));
  // One printer named; a test that replaces this with an empty name gets no printer at all.
  printers_ = std::make_unique<PrinterSeam>("Kantoor");
  definePrintWindows();
}

void PrintFixture::TearDown() {
  // Previews are deleted first, then the registry closes its windows.
  closePreviews();
  WindowRegistry::instance().closeAll();
  // Destroys windows that were closed with deleteLater now, before the printer seam and the list
  // fixture's state go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  printers_.reset();
  ListFixture::TearDown();
}

qint64 PrintFixture::addTrack(const QString& artiest, const QString& titel, Row extra) {
  extra.set("Artiest", artiest);
  extra.set("Titel", titel);
  // HITS is set only when extra has no Type, so a track given NORM stays NORM.
  if (!extra.contains("Type")) extra.set("Type", "HITS");
  return db_.insert("Audio", extra);
}

PrintWindow* PrintFixture::openPrint() {
  // The print button lives on the track list's toolbar, so the list is opened first when it is not
  // open yet.
  if (!list_) openList();
  auto* bar = list_->findChild<QToolBar*>("tlbLijst");
  auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(list_->findChild<QAction*>("tlbLijstButton4")));
  // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return void.
  EXPECT_NE(b, nullptr);
  if (b) QTest::mouseClick(b, Qt::LeftButton);
  // Null when the click did not load frmPrint into the registry.
  return qobject_cast<PrintWindow*>(WindowRegistry::instance().window("frmPrint"));
}

StatisticsWindow* PrintFixture::openStats() {
  return qobject_cast<StatisticsWindow*>(WindowRegistry::instance().show("frmStat"));
}

void PrintFixture::click(QWidget* window, const char* name) {
  auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
  // In a void helper, ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

void PrintFixture::choose(QWidget* window, const char* option) {
  auto* o = window->findChild<QAbstractButton*>(QLatin1String(option));
  ASSERT_NE(o, nullptr) << option;
  // Clicks 8 pixels in, at half height, so the click lands on the option's circle rather than on
  // its text.
  QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
  EXPECT_TRUE(o->isChecked()) << option;
}

void PrintFixture::print(PrintWindow* w) {
  QSignalSpy ended(w, &PrintWindow::requestEnded);
  click(w, "cmdPrint");
  // The request can end inside the click itself, with the signal already caught, so the wait of up
  // to 30 s happens only when the spy is still empty.
  if (ended.isEmpty()) ASSERT_TRUE(ended.wait(30000)) << "the print request did not end";
}

void PrintFixture::focusOn(QWidget* w) {
  QWidget* top = w->window();
  top->activateWindow();
  // activateWindow alone may leave the window inactive, so the application's active window is set
  // as well, then waited for.
  QApplication::setActiveWindow(top);
  EXPECT_TRUE(QTest::qWaitForWindowActive(top));
  w->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), w);
}

QVector<Row> PrintFixture::printRows() const {
  // Opens the print database again on each call and orders by rowid, which is the order the copy
  // inserted in.
  return Database::open(printPath()).rows("SELECT * FROM Audio ORDER BY rowid");
}

QStringList PrintFixture::printed(const QString& column) const {
  QStringList out;
  for (const Row& r : printRows()) out << r.text(column);
  return out;
}

QList<QWidget*> PrintFixture::previews() const {
  QList<QWidget*> out;
  // Only visible report windows count; hidden ones are left out.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmRapport" && w->isVisible()) out << w;
  return out;
}

QString PrintFixture::printPreviewFile(QWidget* preview) {
  auto* r = qobject_cast<report::ReportWindow*>(preview);
  if (!r) return {};
  // Example: with 2 jobs before the click, exactly 3 must exist afterwards, and the file is
  // folder/3.pdf. Any other count, or a window still busy after 30 s, gives an empty path.
  const int before = printers_->jobs().size();
  click(preview, "cmdAfdrukken");
  if (!QTest::qWaitFor([&] { return !r->busy(); }, 30000)) return {};
  const QStringList jobs = printers_->jobs();
  if (jobs.size() != before + 1) return {};
  return printers_->folder() + "/" + QString::number(jobs.size()) + ".pdf";
}

QString PrintFixture::printPreview(QWidget* preview) {
  const QString file = printPreviewFile(preview);
  // "<no job>" makes a text comparison fail visibly instead of matching an empty string.
  return file.isEmpty() ? QStringLiteral("<no job>") : pdfText(file);
}

void PrintFixture::closePreviews() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmRapport") delete w;
}
