#pragma once
// The connections this process keeps open to a database file between the
// user's steps (the list's, the editor's). A station that may write the file
// but not the side files another program left beside it can take those over
// only while no connection of any process uses the file (core/SideFiles.h):
// its own windows would keep it out for as long as they are open. So a
// window that keeps connections registers how it lets them go and takes them
// back, and an opening that is to take the side files over has every such
// window let go first.
#include "core/Database.h"

#include <QString>

#include <functional>

namespace ownconnections {

// A window's (or any long-lived object's) hold on connections, registered
// for its life. letGo closes every connection of the holder to the database
// file at the path (an absolute path with every symbolic link resolved, as
// sidefiles::databaseFileOf gives it); takeBack opens again what letGo
// closed, or leaves that to its next use where it cannot (what it throws is
// dropped). Both run on the thread that calls whileLetGo, the window thread.
class Holder {
 public:
  using Step = std::function<void(const QString& databaseFile)>;
  Holder(Step letGo, Step takeBack);
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  friend void whileLetGo(const QString&, const std::function<void()>&);
  Step letGo_;
  Step takeBack_;
};

// Runs work (an opening of the database at path that is to write) with every
// holder's connections to the file let go, and has each holder take them
// back afterwards, also when work throws. Where another program uses the
// file its side files cannot be taken over anyway: work then runs with the
// holders' connections left as they are. Holders that register or go while
// work runs are left out.
void whileLetGo(const QString& path, const std::function<void()>& work);

// Whether db is a connection to the database file that a holder is asked to
// let go of.
bool isOf(const Database& db, const QString& databaseFile);

}  // namespace ownconnections
