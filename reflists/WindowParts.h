#pragma once
// Parts the reference-list and conflict windows share: their toolbar, their
// fixed frame, and the handling of a write that the database refuses.
#include <QIcon>
#include <QString>
#include <QStyle>
#include <QVector>
#include <functional>

class DataControl;
class NavigationBar;
class QAbstractItemModel;
class QTableView;
class QAction;
class QLineEdit;
class QToolBar;
class QWidget;

namespace reflists {

struct ToolButton {
  QString tip;
  QStyle::StandardPixmap icon;
  QIcon own = {};  // a picture of the program's own in place of the style's
};

// A toolbar whose actions are its buttons in order, named <toolbar>Button1,
// 2, ...; the buttons are reached with Tab as every other control.
QToolBar* buildToolbar(QWidget* window, const QString& name, const QVector<ToolButton>& buttons,
                       QVector<QAction*>& actions);

// The window's frame: a fixed dialog frame with a close box only, in the
// main window or of its own (then sizable when asked, and placed over the
// window it belongs to). Called when the window is first shown.
void fixFrame(QWidget* window, bool sizable = false);

// The navigation bar moves the data control; a refused write-back is told as
// runStep tells it.
void walkWith(NavigationBar* bar, DataControl* data, const QString& duplicate);

// A find window's read-only grid over `rows`: whole rows picked, the first
// (hidden) column the id, the visible columns filling the width.
QTableView* findGrid(QWidget* parent, const QString& name, QAbstractItemModel* rows);

// The search box over a grid: the Down key goes on into the grid, on its
// first row.
void leadIntoGrid(QLineEdit* search, QTableView* grid);

// A find window has closed: the window it belongs to comes forward again
// (once the closing is over, unless that window is closing itself).
void bringForwardAfterClose(const QString& owner);

// Runs a step of a data control (a move, a new row, a close's write-back). A
// write the database refuses (or a value its column cannot take) is told in a
// message and nothing moves; `duplicate` is the window's own text for a name
// that is listed already. Returns whether the step ran to its end; any other
// error goes on to the caller.
bool runStep(const std::function<void()>& step, const QString& duplicate);

// The text that tells why a write was refused: the duplicate text for a
// duplicate name, else the database's reason.
QString refusalText(const std::exception& e, const QString& duplicate);

}  // namespace reflists
