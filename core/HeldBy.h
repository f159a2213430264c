#pragma once
// The windows of this process that keep connections to database files open
// between the user's steps, by their titles: what a refusal names when the
// program's own connections keep a take-over of a file's side files out, so
// that the user knows which window to close. The holders themselves
// (core/OwnConnections.h) register here; the side files' refusals
// (core/SideFiles.h) read it.
#include <QString>
#include <QStringList>

#include <functional>

namespace heldby {

// Registered for the life of a holder.
class Entry {
 public:
  // title: none for a hold that no window stands for (it is never named).
  // holds: whether the holder has a connection to the database file (an
  // absolute path with every link resolved) open now.
  Entry(QString title, std::function<bool(const QString& databaseFile)> holds);
  // The same for a window whose title changes (the editor's caption follows
  // the track it shows): named by its title of the moment.
  Entry(std::function<QString()> title, std::function<bool(const QString& databaseFile)> holds);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  friend QStringList titlesHolding(const QString&);
  std::function<QString()> title_;
  std::function<bool(const QString&)> holds_;
};

// The titles of the holders that have the file open now, each once, in the
// order they registered; none when asked on another thread than the
// window thread.
QStringList titlesHolding(const QString& databaseFile);

}  // namespace heldby
