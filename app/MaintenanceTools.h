#pragma once
// The maintenance tools of the settings window: renumber the tracks from their
// keys, reset the play counters, reset the play dates, wipe the track table,
// and rebuild the TAG database. Each walks the whole track table in batches,
// one transaction per batch, reporting progress after every batch; an error
// ends the tool, and the batches before it stay stored. The wipe empties the
// table in one statement.
#include "core/Database.h"

#include <QString>
#include <functional>

namespace maintenance {

enum class Tool { Renumber, ResetCounters, ResetDates, Wipe };

struct ToolTexts {
  QString question;
  QString title;
  QString endMessage;
};
ToolTexts textsOf(Tool tool);

// The zero of the date type (30 December 1899, midnight) as a stored date.
QString zeroDate();

// Progress after each batch: rows done and the count at the start. Returning
// false stops the run after that batch (a close of the window during a run).
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Outcome {
  qint64 total = 0;  // tracks at the start
  qint64 done = 0;   // tracks changed or deleted
  bool stopped = false;
};

// The tool's change on every track of Audio, in key order.
Outcome applyTool(const Database& tracks, Tool tool, const Progress& progress = {});

// Removes every row of the TAG database's table Tracks.
void clearTagBase(const Database& tagDb);

// Gives every track, in performer order (case-blind; one performer's tracks by
// key), a new TAG code by the TAG-code rule and writes it into TrackID.
Outcome rebuildTagCodes(const Database& tracks, const Database& tagDb, const Progress& progress = {});

// The tools as their buttons run them: the question, the databases of the
// given folder, the empty-table message, the gauge (first called with 0 and
// the count) and the end message. Each takes its connections through
// ownconnections::forWriting before it changes anything, so a refusal (the
// refusal of the moment) comes before the walk. Database errors go on to the
// caller.
void runTool(Tool tool, const QString& databaseFolder, const Progress& gauge);
void runTagRebuild(const QString& databaseFolder, const Progress& gauge);

}  // namespace maintenance
