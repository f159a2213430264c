#pragma once
// A program folder with tracks, the print database's template in temp/, the
// list and statistics templates in rep/, printers through the seam, and the
// track list, print and statistics windows as the toolbars open them.
#include "ListFixture.h"
#include "core/Row.h"
#include "tracklist/TrackListWindow.h"

#include <QPointer>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class PrintWindow;
class StatisticsWindow;

class PrintFixture : public ListFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A track of type HITS unless extra names another.
  qint64 addTrack(const QString& artiest, const QString& titel, Row extra = {});
  // The track list's toolbar button 4.
  PrintWindow* openPrint();
  // The main toolbar's button 3 (the registry, as the button does).
  StatisticsWindow* openStats();
  // Clicks a control of a window found by its name.
  void click(QWidget* window, const char* name);
  // Clicks an option on its circle, as a user does.
  void choose(QWidget* window, const char* option);
  // Clicks cmdPrint and waits until the request has ended.
  void print(PrintWindow* w);
  // Makes the widget's window active and gives it the keyboard focus.
  void focusOn(QWidget* w);

  QString printPath() const { return install_->path("temp/print.mdb"); }
  // The print table's rows in their order (rowid), each column by name.
  QVector<Row> printRows() const;
  QStringList printed(const QString& column) const;
  // The previews open now, newest last.
  QList<QWidget*> previews() const;
  // Prints a preview to the seam printer; returns the PDF's text.
  QString printPreview(QWidget* preview);
  // The same, returning the PDF file's path (empty when no job was written).
  QString printPreviewFile(QWidget* preview);
  void closePreviews();

  std::unique_ptr<PrinterSeam> printers_;
};
