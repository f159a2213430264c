// A run from its rows to paper: a list over several pages, jobs to the
// printers, and the preview window's printing and PDF saving.
#include "TestSupport.h"

#include "reportengine/ReportWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list of the track table: number, performer, title, BPM, last played, length, category.
const char* const kList = R"({
  "kind": "list", "title": "Tracklijst", "table": "Audio",
  "page": {"size": "A4", "orientation": "portrait"},
  "font": {"size": 8},
  "columns": [
    {"heading": "Nummer", "column": "tracknr", "width": 19, "align": "right"},
    {"heading": "Uitvoerder", "column": "Artiest", "width": 31},
    {"heading": "Titel", "column": "Titel", "width": 47},
    {"heading": "BPM", "column": "BPM", "width": 12, "align": "right"},
    {"heading": "Gedraaid", "column": "Laatst_gedraaid", "format": "date", "width": 40},
    {"heading": "Lengte", "columns": ["LengteMin", "LengteSec"], "format": "minsec", "width": 16},
    {"heading": "Soort", "column": "Type", "format": "map", "map": {"hits": "Hits"}, "width": 14}
  ]
})";

// Each test gets its own TempInstall and a printer seam with two printers, Kantoor and Studio.
// SetUp writes the list template that prepared() later requests by its bare name.
class ReportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile f(inst.path("rep/lijst.rpt"));
    // ASSERT inside SetUp stops the test before its body runs when the template cannot be written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kList);
  }
  void TearDown() override {
    // Previews opened by showPreview stay top-level windows; deleting them here keeps later tests
    // from finding them.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmRapport") delete w;
  }
  // Track numbers start at 12341. Performers are zero-padded to three digits, so i = 7 gives
  // "UITVOERDER 007", and no name is a prefix of another. Track 1's title holds markup, an
  // ampersand and an accented letter. The fixed BPM, date, length and type are there to check
  // number, date, minsec and map formatting.
  void addTracks(int n) {
    Database db = inst.open("quarnel.mdb");
    db.transaction([&] {
      for (int i = 1; i <= n; ++i)
        db.insert("Audio", {{"tracknr", 12340 + i},
                            {"Artiest", QStringLiteral("UITVOERDER %1").arg(i, 3, 10, QLatin1Char('0'))},
                            {"Titel", i == 1 ? QStringLiteral("<b>Tom & Jerry</b> café") : QStringLiteral("Titel %1").arg(i)},
                            {"BPM", 120.5},
                            {"Laatst_gedraaid", "2024-03-01T20:15:00"},
                            {"LengteMin", 3},
                            {"LengteSec", 5},
                            {"Type", "HITS"}});
    });
  }
  // By default the whole Audio table is read, ordered by tracknr. EXPECT is used here because
  // gtest's ASSERT cannot be used in a function that returns a value; callers check for a null
  // report themselves.
  std::shared_ptr<const report::Report> prepared(const Query& q = Query{"Audio", {}, {}, "tracknr"}) {
    const report::Prepared p = report::prepare({"lijst.rpt", inst.dbFolder() + "/quarnel.mdb", q});
    EXPECT_FALSE(p.failure) << p.detail.toStdString();
    return p.report;
  }
  template <class T>
  T* control(QWidget* w, const char* name) {
    // A missing control is recorded as a failure, but null is still returned.
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  TempInstall inst;
  PrinterSeam printers{"Kantoor,Studio"};
};

TEST_F(ReportRun, AListRunsOverItsPagesWithHeadingsAndPageNumbers) {
  // 150 rows at font size 8 on A4 fill at least two pages, which the ASSERT below requires.
  addTracks(150);
  auto r = prepared();
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->pageCount(), 2);
  report::print(r, "Studio");
  ASSERT_EQ(printers.jobs(), QStringList{"1.pdf"});
  const QString pdf = printers.folder() + "/1.pdf";
  EXPECT_EQ(pdfPages(pdf), r->pageCount());
  const QString text = pdfText(pdf);
  // "Titel" is left out because the row titles "Titel 2" and onward contain it, which would break
  // the count of one per page.
  for (const char* heading : {"Nummer", "Uitvoerder", "BPM", "Gedraaid", "Lengte", "Soort"})
    EXPECT_EQ(text.count(QLatin1String(heading)), r->pageCount()) << heading;  // on every page
  EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1 van %1").arg(r->pageCount())));
  EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 van %1").arg(r->pageCount())));
  // Values as the program shows them, and outside text as plain text.
  EXPECT_TRUE(text.contains("12341")) << "no grouping";
  // "12.341" would mean the number had been given thousands grouping.
  EXPECT_FALSE(text.contains("12.341"));
  EXPECT_TRUE(text.contains("120,5"));
  EXPECT_TRUE(text.contains("01-03-2024 20:15:00"));
  EXPECT_TRUE(text.contains("3:05"));
  EXPECT_TRUE(text.contains("Hits"));
  EXPECT_TRUE(text.contains("<b>Tom & Jerry</b> café"));
  // Every row once, in the query's order.
  int at = -1;
  // indexOf finds the first occurrence. Each index being greater than the previous one shows the
  // rows come in query order.
  for (int i = 1; i <= 150; ++i) {
    const int next = text.indexOf(QStringLiteral("UITVOERDER %1").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_GT(next, at) << i;
    at = next;
  }
}

TEST_F(ReportRun, ARunPrintsTheRowsAsTheyStoodWhenItStarted) {
  addTracks(150);
  auto r = prepared();
  ASSERT_NE(r, nullptr);
  const int pages = r->pageCount();
  {
    // Another program empties the table while the preview is open.
    Database other = inst.open("quarnel.mdb");
    other.exec("DELETE FROM Audio");
    other.insert("Audio", {{"Artiest", "NIEUW"}});
  }
  report::print(r, "Studio");
  const QString text = pdfText(printers.folder() + "/1.pdf");
  EXPECT_EQ(pdfPages(printers.folder() + "/1.pdf"), pages);
  EXPECT_TRUE(text.contains("UITVOERDER 001"));
  EXPECT_TRUE(text.contains("UITVOERDER 150"));
  EXPECT_FALSE(text.contains("NIEUW"));
  // Drops the last reference to the report, so a fresh prepare sees only the NIEUW row.
  r.reset();
  // Once the run is dropped nothing of its read is left: a new run sees the new row.
  EXPECT_EQ(prepared()->rows().size(), 1);
}

// Whether a reader still holds the file's write-ahead log: a checkpoint that
// has to wait for every reader cannot complete (asked without waiting).
bool aReaderHoldsTheLog(const QString& path) {
  const Database db = Database::open(path);
  // With a busy timeout of zero, the checkpoint reports right away instead of waiting for readers.
  db.exec("PRAGMA busy_timeout = 0");
  return db.rows("PRAGMA wal_checkpoint(TRUNCATE)").value(0).at(0).toInt() != 0;
}

TEST_F(ReportRun, AFileOtherStationsShareIsReadWholeBeforeThePreviewShows) {
  NetworkFolderMode network;  // a read open on a network folder holds every other station's commit off
  addTracks(150);
  auto r = prepared();
  ASSERT_NE(r, nullptr);
  // At least three pages, so some rows lie beyond the page the preview shows.
  ASSERT_GE(r->pageCount(), 3);
  auto* preview = report::showPreview(r);
  EXPECT_EQ(preview->currentPage(), 0);
  // Another station empties the table while the preview stands on its first page.
  EXPECT_EQ(writeWithoutWaiting(inst.dbFolder() + "/quarnel.mdb", "DELETE FROM Audio").toStdString(), "");
  report::print(r, "Studio");
  const QString text = pdfText(printers.folder() + "/1.pdf");
  EXPECT_TRUE(text.contains("UITVOERDER 150")) << "the rows as read";
}

TEST_F(ReportRun, OnlyTheStationsOwnFileIsReadAsItsPagesAreLaidOut) {
  addTracks(150);
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  // Kept open, so that the log is not folded into the file when the others close;
  // a row it adds stands in the log, where a reader keeps a checkpoint from completing.
  const Database other = inst.open("quarnel.mdb");
  // tracknr 99999 sorts last under the tracknr order, so a run reaches this row only when it lays
  // out its final page.
  const auto addRow = [&] { other.insert("Audio", {{"tracknr", 99999}, {"Artiest", "LAATSTE"}}); };
  ASSERT_FALSE(aReaderHoldsTheLog(path));
  addRow();
  {
    auto shared = prepared();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(aReaderHoldsTheLog(path)) << "a file other stations share is let go at once";
  }
  // The earlier TRUNCATE check folded the log into the file when it completed. This row puts
  // frames back in the log before the own-file read.
  addRow();
  report::Request own{"lijst.rpt", path, Query{"Audio", {}, {}, "tracknr"}};
  own.stationsOwnFile = true;
  const report::Prepared p = report::prepare(own);
  ASSERT_NE(p.report, nullptr);
  EXPECT_TRUE(aReaderHoldsTheLog(path)) << "the first page of a long list needs only its own rows";
  // Laying out every page reads the last row, which lets go of the log.
  report::writePdf(p.report, inst.path("lijst.pdf"));  // every page laid out: the last row read
  EXPECT_FALSE(aReaderHoldsTheLog(path));
}

TEST_F(ReportRun, JobsToASeamPrinterAreNumberedInTheirOrder) {
  addTracks(2);
  auto r = prepared();
  report::print(r, "Kantoor");
  report::print(r, "Studio");
  EXPECT_EQ(printers.jobs(), (QStringList{"1.pdf", "2.pdf"}));
  // The temporary QFile creates an empty 7.pdf. The next job becomes 8.pdf, numbered after the
  // highest file present.
  QFile(printers.folder() + "/7.pdf").open(QIODevice::WriteOnly);
  report::print(r, "Kantoor");
  EXPECT_TRUE(QFile::exists(printers.folder() + "/8.pdf"));
  // A printer name the seam does not list throws instead of printing.
  EXPECT_THROW(report::print(r, "Onbekend"), report::OutputError);
}

TEST_F(ReportRun, ThePreviewShowsThePagesAndPrintsThemAsOneJob) {
  addTracks(150);
  ScriptedMessages msgs;
  // ScriptedMessages records every question the window asks; the test checks it stayed empty.
  auto* w = report::showPreview(prepared());
  EXPECT_EQ(w->objectName(), "frmRapport");
  EXPECT_EQ(w->windowTitle(), "Tracklijst");
  auto* printer = control<QComboBox>(w, "cobPrinter");
  ASSERT_EQ(printer->count(), 2);
  EXPECT_EQ(printer->itemText(0), "Kantoor");  // the default first
  auto* page = control<QLabel>(w, "lblPagina");
  // The label counts pages from 1, while currentPage counts from 0.
  EXPECT_EQ(page->text(), QStringLiteral("Pagina 1 van %1").arg(prepared()->pageCount()));
  QTest::mouseClick(control<QWidget>(w, "cmdVolgende"), Qt::LeftButton);
  EXPECT_EQ(w->currentPage(), 1);
  // PageDown moves one page forward, the same as the Next button.
  QTest::keyClick(w, Qt::Key_PageDown);
  EXPECT_EQ(w->currentPage(), 2);
  printer->setCurrentIndex(1);
  QTest::mouseClick(control<QPushButton>(w, "cmdAfdrukken"), Qt::LeftButton);
  EXPECT_TRUE(w->busy());
  EXPECT_FALSE(control<QPushButton>(w, "cmdAfdrukken")->isEnabled());  // one job at a time
  // Printing runs while the window stays usable; this waits up to 30 s for the job to finish.
  QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
  ASSERT_EQ(printers.jobs(), QStringList{"1.pdf"});
  EXPECT_EQ(pdfPages(printers.folder() + "/1.pdf"), prepared()->pageCount());
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(ReportRun, SavingAsPdfAsksForTheFileAndAddsItsSuffix) {
  addTracks(3);
  ScriptedMessages msgs;
  QTemporaryDir out;
  // The answer has no suffix; the window adds .pdf itself.
  msgs.answerText(out.path() + "/lijst");
  auto* w = report::showPreview(prepared());
  QTest::mouseClick(control<QPushButton>(w, "cmdOpslaanPdf"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].kind, msg::Kind::SaveFile);
  EXPECT_EQ(msgs.asked()[0].text, "Opslaan als PDF");
  EXPECT_EQ(msgs.asked()[0].filter, "PDF-bestanden (*.pdf)");
  // Hidden files are listed too, so a temporary file left beside lijst.pdf would also fail this
  // check.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lijst.pdf"});
  EXPECT_TRUE(pdfText(out.path() + "/lijst.pdf").contains("UITVOERDER 003"));
  EXPECT_TRUE(printers.jobs().isEmpty());
}

TEST_F(ReportRun, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  addTracks(3);
  ScriptedMessages msgs;
  QTemporaryDir out;
  QFile blocker(out.path() + "/bestand");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A file named bestand already exists where the folder would have to be, so the PDF cannot be
  // written.
  msgs.answerText(out.path() + "/bestand/lijst.pdf");  // its folder is a file
  auto* w = report::showPreview(prepared());
  QTest::mouseClick(control<QPushButton>(w, "cmdOpslaanPdf"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
  // The second question is the error message shown after the save dialog.
  ASSERT_EQ(msgs.asked().size(), 2u);
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Critical);
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bestand"});
  // The save button is enabled again after the failure.
  EXPECT_TRUE(control<QPushButton>(w, "cmdOpslaanPdf")->isEnabled());
}

TEST_F(ReportRun, AMissingSeamFolderIsReportedAndLeavesNothing) {
  addTracks(3);
  auto r = prepared();
  ScriptedMessages msgs;
  PrinterSeam noFolder("Kantoor", false);
  auto* w = report::showPreview(r);
  QTest::mouseClick(control<QPushButton>(w, "cmdAfdrukken"), Qt::LeftButton);
  // The failure is reported straight away, before any job starts.
  EXPECT_FALSE(w->busy());
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  EXPECT_TRUE(msgs.asked()[0].text.contains("/nonexistent/quarnel-print-out"));
}

TEST_F(ReportRun, ClosingDuringAJobDropsItWithoutAFile) {
  // 400 rows keep the PDF job running when Close is clicked.
  addTracks(400);
  ScriptedMessages msgs;
  QTemporaryDir out;
  msgs.answerText(out.path() + "/lijst.pdf");
  auto* w = report::showPreview(prepared());
  QTest::mouseClick(control<QPushButton>(w, "cmdOpslaanPdf"), Qt::LeftButton);
  ASSERT_TRUE(w->busy());
  QTest::mouseClick(control<QPushButton>(w, "cmdSluiten"), Qt::LeftButton);
  // Runs the deletions the close posted, so the window is really gone before the folder is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // Only the save dialog was asked; dropping the job shows no error.
  EXPECT_EQ(msgs.asked().size(), 1u);
}

}  // namespace
