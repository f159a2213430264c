#pragma once
// A power cut for tests: of every file under a folder, only what was synced
// survives. The test executable's own fsync and fdatasync stand in front of
// the C library's (the program's code and SQLite reach them there): in an
// armed process each sync of a file under the folder keeps a copy of the
// file's content at that moment, and each sync of a folder keeps its list of
// entries. cut() then rebuilds the folder from what was kept, as a disk that
// lost every write not yet synced would hold it:
//   - a folder holds the entries of its last synced listing (or of the start);
//   - a file holds its content at its last sync (or at the start); a file
//     never synced goes, as does one whose folder entry was never synced;
//   - SQLite's shared-memory files (-shm) go, as they do at a reboot.
// Files are told apart by their inode, so that a file synced under a
// temporary name and renamed into place keeps its content.
#include <QString>
#include <QStringList>

namespace powercut {

// The exit code of a process ended at a sync.
constexpr int kCut = 9;

// Takes everything under root as it is now as on disk (what a cut falls back
// to). Call it with no database of the folder open.
void holdAsSynced(const QString& root);

// In the child that runs the writer: from now on each sync of a file or
// folder under root is counted and kept; the process ends (exit code kCut)
// right before sync number cutAt (1 for the first; 0: never).
void arm(const QString& root, int cutAt);

// The syncs the armed process made, in order: the synced file or folder,
// relative to root.
QStringList syncsMade(const QString& root);

// The power cut: root holds only what was synced. Call it after the armed
// process ended, with no database of the folder open.
void cut(const QString& root);

}  // namespace powercut
