#pragma once
// A power cut for tests: of every file under a folder, only what was synced
// survives, and of an append not yet synced perhaps a part. The test
// executable's own fsync and fdatasync stand in front of the C library's (the
// program's code and SQLite reach them there): in an armed process each sync
// of a file under the folder keeps a copy of the file's content at that
// moment, and each sync of a folder keeps its list of entries. cut() then
// rebuilds the folder from what was kept, as a disk that lost the writes not
// yet synced would hold it:
//   - a folder holds the entries of its last synced listing (or of the start):
//     a file deleted since comes back, one created since goes;
//   - a file holds its content at its last sync (or at the start); a file
//     never synced goes, as does one whose folder entry was never synced;
//   - a file only appended to since its last sync (a log) may keep a torn
//     part of what was appended: about half of it, ending inside a line, as
//     the disk had written the first blocks of the write when the power went.
//     SQLite's files never do: a torn tail of a write-ahead log holding whole
//     commits would let a commit outlive the earlier writes to other files
//     that the program ordered before it, which the rest of this model never
//     does, and a torn part of one frame SQLite's checksums drop anyway;
//   - SQLite's shared-memory files (-shm) go, as they do at a reboot.
// Files are told apart by their inode, so that a file synced under a
// temporary name and renamed into place keeps its content.
//
// A process ended at a sync with no cut() after it is a crash of the program,
// not of the machine: the files keep all it wrote (the page cache), the disk
// only what was synced. A process armed after it (without holdAsSynced) works
// on the files as written, its syncs make them durable, and a cut() then
// falls back to what either process synced.
#include <QString>
#include <QStringList>
#include <functional>

namespace powercut {

// The exit code of a process ended at a sync.
constexpr int kCut = 9;

// What a cut does with an append not yet synced.
enum class Unsynced {
  Lost,  // nothing of it is on disk
  Torn,  // a part of it is, as above
};

// Takes everything under root as it is now as on disk (what a cut falls back
// to). Call it with no database of the folder open.
void holdAsSynced(const QString& root);

// In the child that runs the writer: from now on each sync of a file or
// folder under root is counted and kept; the process ends (exit code kCut)
// right before sync number cutAt (1 for the first; 0: never).
void arm(const QString& root, int cutAt);

// Runs work in a child process armed so; a work that throws ends it with
// exit code 5, its error on standard error. True when the child ended where
// cutAt means (exit code kCut, or 0 when it runs to its end); its wait
// status in *status.
bool runArmed(const QString& root, int cutAt, const std::function<void()>& work, int* status);

// The syncs the last armed process made, in order: the synced file or
// folder, relative to root ("." for root itself).
QStringList syncsMade(const QString& root);

// The power cut: root holds only what was synced, and with Unsynced::Torn
// the torn parts of appends. Call it after the armed process ended, with no
// database of the folder open. Returns the files that kept a torn part,
// relative to root.
QStringList cut(const QString& root, Unsynced unsynced);

}  // namespace powercut
