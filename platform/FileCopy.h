#pragma once
// The program's one file copy (catalogue copies, sound files of the imports).
// A copy goes to a new temporary file in the target folder, created exclusively
// (a name that exists, a link included, is never opened), and is renamed into
// place once complete, so the target is either the old file or the whole new
// one and a link at the target is replaced, never written through. A copy onto
// its own source copies nothing. On an error the temporary file is removed and
// the error is returned; nothing is half written.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cerrno>
#include <functional>

namespace filecopy {

// Called between chunks with the bytes copied so far and the file's size (a
// long run keeps its window responsive here).
using Progress = std::function<void(qint64 copied, qint64 total)>;

struct Outcome {
  enum class Kind {
    Copied,
    SameFile,  // source and target are one file: nothing to copy
    Failed,
  };
  Kind kind = Kind::Failed;
  QString error;        // what failed, naming the file and the system's reason
  int errorNumber = 0;  // the system's error number (errno) when it gave one
  bool ok() const { return kind != Kind::Failed; }
  // The target's file system (or the user's quota there) is full.
  bool noRoom() const { return errorNumber == ENOSPC || errorNumber == EDQUOT; }
};

// Copies the regular file source to target, which must lie under targetRoot;
// folders between the root and the target that are missing are made. The copy
// gets the source's permissions as the umask allows, plus owner write.
Outcome copy(const QString& source, const QString& target, const QString& targetRoot,
             const Progress& progress = {});

// The same copy on a thread of its own, for a caller that must stay
// responsive however slow the source: whileWaiting is called on the
// caller's thread every few tens of milliseconds with the bytes copied so far
// and the file's size (0 until known); false stops the copy between two of
// its chunks, which then fails and leaves nothing behind.
Outcome copyAside(const QString& source, const QString& target, const QString& targetRoot,
                  const std::function<bool(qint64 copied, qint64 total)>& whileWaiting);

// The same copy in two steps, for a run that copies the next files while it
// stores the one before: the whole file under its temporary name, then, at
// its turn, renamed into place or thrown away. A staged copy that is neither
// placed nor discarded leaves its temporary file behind.
struct Staged {
  Outcome outcome;       // Copied (a temporary to place), SameFile or Failed
  QByteArray temporary;  // the temporary file; empty when there is none
  QString source, target;
};
// Everything of copy() but the rename, into a target folder that exists
// (none is made: a missing one fails). Stops with an error when *cancel is
// set between chunks.
Staged stage(const QString& source, const QString& target, const QString& targetRoot,
             const std::atomic_bool* cancel = nullptr);
// Renames a staged copy into place; on an error the temporary is removed.
Outcome place(Staged& staged);
void discard(Staged& staged);

}  // namespace filecopy
