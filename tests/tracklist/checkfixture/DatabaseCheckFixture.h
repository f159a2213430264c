#pragma once
// The track list with tracks made for the database check, and the check run
// as the user runs it: the options window from the list's toolbar, its boxes
// ticked, started, and what it marked.
#include "ListFixture.h"

#include <QList>
#include <QStringList>
#include <memory>

class DatabaseCheck : public ListFixture {
 protected:
  // A complete track whose sound file (of one second) exists; extra's values win.
  qint64 addComplete(const QString& name, Row extra = {});

  QWidget* optionsWindow();
  // What the user sees of the options window: "closed", or "open" with the
  // boxes ticked and whether Start may be clicked ("open: chkDatabase chkTime; Start").
  QString optionsShown();
  // What optionsShown() says when the list's deletion has come to its end
  // (QObject::destroyed, seen before the options window could see it:
  // watched from before the check starts); "list not gone" until then.
  std::shared_ptr<const QString> optionsWhenTheListWent();

  // Opens the options from the list's toolbar, ticks the boxes and starts.
  void startCheck(bool data, bool files, bool lengths);
  void runCheck(bool data, bool files, bool lengths);
  // Lets the check started run to its end.
  void waitForTheCheck();

  QList<qint64> markedIds() const;
  QStringList marked() const;
};
