/*
 * Parts shared by the maintenance and find windows. It provides the toolbar with cached style
 * icons, fixed frames or centring, the read-only find grid, and navigation bar moves run through
 * runStep. It also provides the Down key leading from a search box into the grid, a deferred
 * re-show of the owner after a find window closes, and the message text for a refused change.
 * runStep turns a DbError or InputError into a message box and a false result; other exceptions
 * pass through it.
 */
#include "reflists/WindowParts.h"

#include "core/Database.h"
#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"
#include "reflists/DataControl.h"
#include "reflists/RefLists.h"
#include "widgets/Centring.h"
#include "widgets/NavigationBar.h"
#include "widgets/WindowRegistry.h"

#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

namespace reflists {
namespace {

// The style's icons decoded once: every opening of a window shows the same
// pictures, and decoding them again cost more than reading the list.
QIcon toolIcon(const QWidget* window, QStyle::StandardPixmap which) {
  // Never freed: as a plain static they would be destroyed after the application object.
  static auto* icons = new QHash<int, QIcon>;
  // Keyed by the standard pixmap; the style of the first window that asks for a pixmap decides it
  // for every later window.
  auto it = icons->find(which);
  if (it == icons->end()) it = icons->insert(which, window->style()->standardIcon(which));
  return *it;
}

}  // namespace

QToolBar* buildToolbar(QWidget* window, const QString& name, const QVector<ToolButton>& buttons,
                       QVector<QAction*>& actions) {
  auto* bar = new QToolBar(window);
  bar->setObjectName(name);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(24, 24));
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  for (int i = 0; i < buttons.size(); ++i) {
    // A button's own icon, when given, takes the place of the style's icon.
    const QIcon icon = buttons[i].own.isNull() ? toolIcon(window, buttons[i].icon) : buttons[i].own;
    auto* a = new QAction(icon, buttons[i].tip, window);
    // The names run from "<toolbar>Button1" upward, one per button, in order.
    a->setObjectName(QStringLiteral("%1Button%2").arg(name).arg(i + 1));
    a->setToolTip(buttons[i].tip);
    bar->addAction(a);
    // TabFocus: a click leaves the focus where it was, so a button has the focus only after Tab.
    if (QWidget* b = bar->widgetForAction(a)) b->setFocusPolicy(Qt::TabFocus);
    actions << a;
  }
  return bar;
}

void fixFrame(QWidget* window, bool sizable) {
  // Inside an MDI area the sub-window gets a title bar with a close box but no minimise or
  // maximise, and is fixed at its size hint whatever sizable says.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    sub->adjustSize();
    sub->setFixedSize(sub->sizeHint());
    sub->show();
    return;
  }
  // Outside MDI the window is fixed unless sizable, and centred over its parent when it has one.
  if (!sizable) window->setFixedSize(window->sizeHint());
  if (QWidget* owner = window->parentWidget()) centreOver(window, owner);
}

namespace {

class DownIntoGrid : public QObject {
 public:
  DownIntoGrid(QTableView* grid, QObject* parent) : QObject(parent), grid_(grid) {}

 protected:
  // Only a Down key press is handled. It makes the first row current and gives the grid the focus,
  // and it is consumed even when there are no rows, so the search box never gets it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Down)
      return QObject::eventFilter(watched, event);
    QAbstractItemModel* rows = grid_->model();
    if (rows && rows->rowCount() > 0) {
      int column = 0;
      while (column < rows->columnCount() - 1 && grid_->isColumnHidden(column)) ++column;
      grid_->setCurrentIndex(rows->index(0, column));
    }
    grid_->setFocus(Qt::TabFocusReason);
    return true;
  }

 private:
  QTableView* grid_;
};

}  // namespace

void walkWith(NavigationBar* bar, DataControl* data, const QString& duplicate) {
  QObject::connect(bar, &NavigationBar::moved, data, [data, duplicate](NavigationBar::Move m) {
    guarded([&] {
      // The move runs within this call, so capturing by reference is sound; a refused write shows
      // its message and the move does not happen.
      runStep(
          [&] {
            switch (m) {
              case NavigationBar::Move::First: data->first(); break;
              case NavigationBar::Move::Previous: data->previous(); break;
              case NavigationBar::Move::Next: data->next(); break;
              case NavigationBar::Move::Last: data->last(); break;
            }
          },
          duplicate);
    });
  });
}

QTableView* findGrid(QWidget* parent, const QString& name, QAbstractItemModel* rows) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setModel(rows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setTabKeyNavigation(false);
  // Column 0 is the id, kept hidden; the columns after it are the visible ones.
  grid->setColumnHidden(0, true);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  return grid;
}

void bringForwardAfterClose(const QString& owner) {
  // Deferred to the next turn of the event loop, so the find window finishes closing first. The
  // owner is shown only if it still exists and has not begun to close; an owner that is not an
  // OwnerOfFindWindow is shown whenever it exists.
  QTimer::singleShot(0, qApp, [owner] {
    auto& reg = WindowRegistry::instance();
    QWidget* w = reg.window(owner);
    const auto* closing = dynamic_cast<const OwnerOfFindWindow*>(w);
    if (w && !(closing && closing->isClosing())) reg.show(owner);
  });
}

void leadIntoGrid(QLineEdit* search, QTableView* grid) {
  search->installEventFilter(new DownIntoGrid(grid, search));
}

QString refusalText(const std::exception& e, const QString& duplicate) {
  if (auto* db = dynamic_cast<const DbError*>(&e)) {
    // The list's own duplicate message replaces the database text, but only when it is not empty.
    if (db->kind() == DbErrorKind::Duplicate && !duplicate.isEmpty()) return duplicate;
    return db->message();
  }
  if (auto* input = dynamic_cast<const InputError*>(&e)) return input->message();
  // Any other exception gives its what() text.
  return QString::fromStdString(e.what());
}

// True when the step ran without throwing; false after the message for a DbError or InputError.
bool runStep(const std::function<void()>& step, const QString& duplicate) {
  try {
    step();
    return true;
  } catch (const DbError& e) {
    msg::box(QStringLiteral("De wijziging is niet bewaard: %1").arg(refusalText(e, duplicate)), msg::Icon::Exclamation,
             msg::Buttons::Ok, kRefusedTitle);
  } catch (const InputError& e) {
    msg::box(QStringLiteral("De wijziging is niet bewaard: %1").arg(e.message()), msg::Icon::Exclamation,
             msg::Buttons::Ok, kRefusedTitle);
  }
  return false;
}

}  // namespace reflists
