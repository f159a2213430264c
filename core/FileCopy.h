#pragma once
// The program's one file copy (catalogue copies, sound files of the imports).
// A copy goes to a new file in the target folder, without a name where the
// file system allows it, else under a new temporary name created exclusively
// (a name that exists, a link included, is never opened), and is put in
// place once complete, so the target is either the old file or the whole new
// one and a link at the target is replaced, never written through. A copy onto
// its own source copies nothing. On an error the temporary file is removed and
// the error is returned; nothing is half written. A placed copy is on disk
// with its name (its data, its folder and the folders made for it synced),
// so that what a run stores about it survives a power cut.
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
// stores the one before: the whole file waiting in the target folder, then,
// at its turn, placed under its name or thrown away. Where the file system
// has them (a local Linux file system) the copy waits as a file without a
// name, so that nothing of it stays however the program ends; elsewhere it
// waits under a new hidden temporary name. A staged copy that goes without
// being placed is thrown away.
struct Staged {
  Outcome outcome;  // Copied (a copy to place), SameFile or Failed
  QString source, target;
  qint64 size = 0;        // the bytes copied
  QString root;           // the target root
  bool foldersMissing = false;  // the target's folder is made as the copy is placed
  QString firstMade;            // the highest folder made for the copy; empty when none
  int unnamed = -1;       // the open file without a name; -1 when there is none
  QByteArray temporary;   // else the temporary name; empty when there is none

  Staged() = default;
  Staged(Staged&& other) noexcept;
  Staged& operator=(Staged&& other) noexcept;
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  ~Staged();
  // Holds a copy that is neither placed nor thrown away.
  bool waiting() const { return unnamed >= 0 || !temporary.isEmpty(); }
};
// Everything of copy() but the placing. No folder is made: while the
// target's folder is not there the copy waits in the nearest folder above it
// under targetRoot, and the folders are made as it is placed. Stops with an
// error when *cancel is set between chunks.
Staged stage(const QString& source, const QString& target, const QString& targetRoot,
             const std::atomic_bool* cancel = nullptr);
// Puts a staged copy in place under its target name (replacing what is
// there, a link included), making the folders it lacks; on an error the copy
// is thrown away.
Outcome place(Staged& staged);
void discard(Staged& staged);

// Copies everything from the descriptor `in`, from where it stands, to
// `out`: in the kernel where the file systems allow it, else by reads and
// writes. Errno-style result.
int copyContents(int in, int out);

// For tests: whether copies may wait as files without a name (true unless
// set), so that the hidden temporary names are tried on any file system.
void allowUnnamedFiles(bool allowed);
// For tests: called with the source on the copying thread as a copy begins
// to read it, so that a test can hold a copy back as a slow medium does
// (nullptr: none).
void setSourceWatcherForTests(std::function<void(const QString& source)> watcher);

}  // namespace filecopy
