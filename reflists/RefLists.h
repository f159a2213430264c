#pragma once
// The six reference lists of data.mdb and their windows: one maintenance
// window and one find window per list, all of one design; this table holds
// what sets them apart (names, captions, tooltips, messages, order).
#include "data/ReferenceNames.h"

#include <QString>
#include <QVector>

namespace reflists {

// A box of the maintenance window bound to a column of its table.
struct BoundBox {
  QString box;       // objectName: Text2, txtUitv, ...
  QString column;    // the table's column
  QString label;     // caption of the label left of it
  bool wholeNumber = false;  // number-only box of a 32-bit number (the fade time)
  QString unit;      // text right of the box ("Milliseconden"), or empty
};

// A visible column of a find window's grid, after the hidden id.
struct FindColumn {
  QString caption;
  QString column;
};

struct RefList {
  // The table and its name column (unique, the list's order).
  refnames::List list = refnames::List::Genres;
  QString table() const { return refnames::tableOf(list); }        // Genres
  QString nameColumn() const { return refnames::columnOf(list); }  // Genre

  // The maintenance window.
  QString window;       // frmGenres
  QString caption;      // "Genres bijvoegen/verwijderen"
  bool topLevel = false;  // a window of its own; else a child of the main window
  QString dataControl;  // datGenres
  QString order;        // its record source's order: "[genre]"
  QVector<BoundBox> boxes;
  QString toolbar;      // tlbGenre
  QString tips[3];      // buttons 1 to 3: add, delete, find
  QString saveTip;      // button 5
  QString deleteTitle;  // title of the delete question
  QString duplicate;    // the duplicate-name message
  QString noName;       // the message for an entry without a name
  bool upperCase = false;  // names stored in upper case at Save and at Close (performers)

  // The find window.
  QString findWindow;       // frmGenreList
  QString findCaption;      // "Genrelijst"
  QString findDataControl;  // datGenres
  QString findGrid;         // dbgGenres
  QString findOrder;        // "[Genre]"
  QVector<FindColumn> findColumns;
  bool findFilter = false;    // a search box txtZoek narrows the list as one types
  bool findSizable = false;   // a sizable frame
};

const QVector<RefList>& all();
// The list whose maintenance or find window has this name; nullptr when none.
const RefList* byWindow(const QString& window);

// Captions and texts every member shares.
inline const QString kCloseTip = QStringLiteral("Verlaat dit scherm");
inline const QString kDeleteQuestion = QStringLiteral("Bent U er zeker van ?");
inline const QString kRefusedTitle = QStringLiteral("Foutieve ingave");
// A window of this folder that a find window belongs to: it tells whether
// its close has begun, so the find window's close does not bring it back.
class OwnerOfFindWindow {
 public:
  virtual bool isClosing() const = 0;

 protected:
  ~OwnerOfFindWindow() = default;
};

}  // namespace reflists
