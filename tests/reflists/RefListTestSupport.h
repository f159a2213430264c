#pragma once
// A temporary installation with the reference-list and conflict windows
// defined in the window registry, and helpers that drive them as a user
// does: toolbar buttons and the navigation bar clicked, names typed over,
// grid rows double-clicked.
#include "TestSupport.h"
#include "core/Row.h"

#include <QString>
#include <QMdiArea>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

class QAbstractItemView;
class QLineEdit;


inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The windows live in a main window's area, as the program shows them.
class RefListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows a window through the registry, as its opener does; nullptr when it did not load.
  QWidget* show(const QString& name);
  QWidget* window(const QString& name) const;
  bool isLoaded(const QString& name) const;

  template <class T>
  static T* child(QWidget* w, const QString& name) {
    T* c = w ? w->findChild<T*>(name) : nullptr;
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  // Clicks toolbar button `index` (1, 2, ...) of the window's toolbar `toolbar`.
  static void clickButton(QWidget* w, const QString& toolbar, int index);
  // The tooltips of the visible buttons, and whether each is enabled.
  static QStringList visibleTips(QWidget* w, const QString& toolbar);
  static QList<bool> enabledButtons(QWidget* w, const QString& toolbar);
  // Clicks sdbFirst, sdbPrevious, sdbNext or sdbLast of the window's navigation bar.
  static void navigate(QWidget* w, const char* button);
  // Selects the text of a box and types a new one over it (empty: deletes it).
  static void typeOver(QLineEdit* box, const QString& text);
  static void typeOver(QWidget* w, const QString& box, const QString& text);
  static QString text(QWidget* w, const QString& box);
  // Types the text key by key, accented letters included.
  static void typeKeys(QWidget* w, const QString& text);
  // The texts of a grid column, top to bottom (rows read so far).
  static QStringList column(QAbstractItemView* grid, int column);
  // Double-clicks the grid row whose column holds the text.
  static void doubleClickRow(QAbstractItemView* grid, int column, const QString& text);
  static void settle();  // posted events and deferred deletes run

  // The values of one column of a table, in id order.
  QStringList names(const Database& db, const QString& table, const QString& column) const;

  TempInstall inst;
  ScriptedMessages messages;
  Database refDb, tracksDb;
  QMdiArea mdi;
};
