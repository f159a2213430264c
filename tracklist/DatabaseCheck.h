#pragma once
// The database check over the whole track table, in up to three phases: the
// tracks with missing data, the tracks whose sound file is missing (both
// marked with Marker and then shown in the list), and the stored length of
// every track whose file exists, measured again from the decoded sound. It
// writes only Marker, LengteMin and LengteSec.
//
// These functions work on the connection they are given and may run on a
// thread of their own: the file walks test and measure files, which takes
// long on a large table.
#include "core/Database.h"
#include "core/Query.h"

#include <QString>
#include <functional>

namespace dbcheck {

struct Options {
  bool missingData = false;
  bool missingFiles = false;
  bool trackLengths = false;
};

enum class Phase { Preparing, MissingData, MissingFiles, Lengths };
QString phaseText(Phase p);

// True for a track that lacks one of performer, title, year, genre, tempo,
// language and path (Null or empty text; blanks and a year of 0 count as there).
QString incompleteCondition();

// The one statement that marks exactly the incomplete tracks and unmarks the
// others, writing only the marks that change.
struct Statement {
  QString sql;
  QVariantList binds;
};
Statement incompleteMarking();

// Runs that statement; returns the number of tracks marked.
qint64 markIncomplete(const Database& db);

// A file walk reports each track done of the total; returning false stops it
// after that track (what it found so far is written).
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct WalkResult {
  qint64 done = 0;
  qint64 found = 0;  // tracks marked, or lengths changed
  bool stopped = false;
};

// Marks every track whose path names no existing file (a Null path or a
// folder included); the other marks stay as they are.
WalkResult markMissingFiles(const Database& db, const Progress& progress);

// Stores the decoded length of every track whose file exists, in whole
// minutes and the seconds beyond them; a file that cannot be decoded keeps
// the stored length.
WalkResult measureLengths(const Database& db, const Progress& progress);

enum class Outcome {
  NoTracks,      // the table is empty
  MissingData,   // incomplete tracks found: they are marked
  MissingFiles,  // tracks without their file found: they are marked
  Checked,       // every chosen phase ran to its end
  Stopped,       // stopped during a walk
};

struct Callbacks {
  std::function<void(Phase)> phaseStarted;
  Progress progress;  // the file walks' progress; false stops
};

// Tests: called on the walk's thread with the path of each track's file
// before the walk looks at it; none: nothing is called.
void setFileWatcherForTests(std::function<void(const QString& path)> watcher);

// Runs the chosen phases in their order up to the first finding.
Outcome run(const Database& db, const Options& options, const Callbacks& callbacks);

// The list's record source after the check: the marked tracks after a
// finding, the phase's whole table otherwise (also after a stop), and when
// only the missing-data phase ran and found nothing, its marked tracks (none).
Query recordSourceAfter(Outcome outcome, const Options& options);

}  // namespace dbcheck
