#pragma once
// The connections this process keeps open to a database file between the
// user's steps (the list's, the editor's, the conflict pairs'). A station
// that may write the file but not the side files another program left
// beside it can take those over only while no connection of any process
// uses the file (core/SideFiles.h): its own windows would keep it out for as
// long as they are open. So a window that keeps connections registers them,
// and an opening that is to take the side files over has them let go first
// (Database::letGo): each keeps its file and opens it again at its next use,
// so that no window is ever left without a connection, whatever the opening
// does.
#include "core/Database.h"
#include "core/HeldBy.h"

#include <QList>
#include <QString>

#include <functional>

namespace ownconnections {

// A window's (or any long-lived object's) hold on connections, registered
// for its life. Its hooks run on the window thread, where whileLetGo runs.
class Holder {
 public:
  struct Hooks {
    // The connections it keeps between the user's steps, and those a run
    // of it uses (copies of one share it).
    std::function<QList<Database>()> connections;
    // True while a run of the window goes: its connections are not let go,
    // also where another holder keeps a copy of one.
    std::function<bool()> busy;
    // Called once its connections to a file were let go: what it keeps
    // beside them that holds the file too goes (a reader of its own).
    std::function<void(const QString& databaseFile)> letGoToo;
  };
  // title: the window's, which a refusal names while the holder keeps the
  // file open.
  Holder(const QString& title, Hooks hooks);
  // The same for a window whose title changes: a refusal names it by its
  // title of the moment (title is called on the window thread).
  Holder(std::function<QString()> title, Hooks hooks);
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  friend void whileLetGo(const QString&, const std::function<void()>&);
  bool holds(const QString& databaseFile) const;
  Hooks hooks_;
  heldby::Entry named_;
};

// Runs work (an opening of the database at path that is to write: the
// caller's Database::openAgain) with every holder's connections to the file
// let go where that could let the opening take the side files over
// (sidefiles::lettingGoCouldHelp); each opens again at its next use, as it
// was opened, whatever work did (or tells why it cannot then). Connections a
// run uses (a busy holder's) stay, and an opening again in work does not
// replace them under the run. Where letting go could not help
// (another program uses the file, its folder may not be written, a side file
// is a link or another user's in a folder with the sticky bit, a network
// folder), work runs with every connection left as it is.
void whileLetGo(const QString& path, const std::function<void()>& work);

// The one way to a connection that writes, for every writer of the program
// (a save, a mark, an import, the batch, the tools): where db could only
// read and the station may write its file now (its rights came back, or the
// program that kept the side files has ended), every holder's connections
// to the file are let go (whileLetGo) and db is opened again, taking the
// side files over; its copies share the new connection. Throws DbError with
// the refusal of the moment where db still cannot write: the opening's own
// reason, or the file that keeps it from writing, its owner and rights and
// who holds it. A run asks for it before it counts as running (its own hold
// would keep the take-over out) and keeps db for its whole walk.
void forWriting(const Database& db);
// The same without the refusal: whether db can write now (a step whose own
// write tells why it cannot, as a save's). The opening's reason is thrown;
// for a connection let go whose file moved away since it was opened (also
// at the moment of the take-over), the write's refusal that says so.
bool takeForWriting(const Database& db);

// The same for a run that opens a connection of its own on a thread of its
// own (the database check): asked on the window thread before that thread
// starts, so that the opening there finds the side files taken over. Opens
// the file at path, takes it for writing as above and closes it again;
// throws the refusal of the moment.
void readyForWriting(const QString& path);

// Tests: called once the connections are let go, before work runs (a cause
// that makes the opening fail comes then); none: nothing is called.
void setLetGoWatcherForTests(std::function<void()> watcher);

// Whether db is a connection to the database file (an absolute path with
// every link resolved, as sidefiles::databaseFileOf gives it), as its own
// file or one attached to it.
bool isOf(const Database& db, const QString& databaseFile);

}  // namespace ownconnections
