#pragma once
// A program folder with tracks, and the track list window opened on it as the
// main toolbar opens it.
#include "core/Query.h"
#include "core/Row.h"
#include "TestSupport.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/TrackGridView.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class QAction;

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }
inline void PrintTo(const Query& q, std::ostream* os) {
  QStringList binds;
  for (const QVariant& v : q.binds) binds << QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
  *os << q.selectSql().toStdString() << " {" << binds.join(", ").toStdString() << '}';
}

class ListFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a track; returns its id.
  qint64 addTrack(const QString& artiest, const QString& titel, const QString& type = QStringLiteral("HITS"),
                  Row extra = {});
  TrackListWindow* openList();
  TrackListWindow* list() const { return list_; }

  // What the grid shows, row by row, for one column (display text).
  QStringList shown(int column) const;
  QStringList artists() const { return shown(2); }
  // Types into the quick-search box as a user does.
  void typeSearch(const QString& text);
  void clickHeader(int column);
  // The grid's right-button menu, and one of its commands ("mnuSelectAll", ...).
  void chooseFromMenu(const char* action);
  void clickButton(int index);
  // Clicks a row of the list (counted over the whole list) in its performer
  // column, scrolling it on screen first as the user would.
  void clickRow(int row);
  qint64 markerOf(qint64 id) const;
  // Lets the program run until the condition holds; false after the timeout.
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

  std::unique_ptr<TempInstall> install_;
  std::unique_ptr<ScriptedMessages> messages_;
  Database db_;
  TrackListWindow* list_ = nullptr;
};
