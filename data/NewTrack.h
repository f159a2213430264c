#pragma once
// Storing a track that an import adds: its TAG code (the Tracks row of
// tagbase.mdb), its internal track number and its row in Audio, all or
// nothing. When the track row cannot be stored, no Tracks row stays and no
// number is used; a code is never given twice (a failure after the code was
// recorded leaves a gap, never a repeat).
#include "data/TagCode.h"
#include "core/Database.h"
#include "core/Row.h"

namespace newtrack {

struct Stored {
  qint64 id = 0;
  Row row;  // the track row as the database holds it, every column
};

// Gives `row` the next TAG code of its performer (column Artiest) and the next
// track number, stores it and reads it back: every column, or only those of
// `readBack` when it names some (a long run reads what it uses). `giver`
// works on `tagBase`. A failing step throws, with nothing of the track stored.
Stored store(const Database& tracks, const Database& tagBase, const tagcode::TagCodeGiver& giver, Row row,
             const QStringList& readBack = {});

// The columns of `written` (by name, in its order) with the values the stored
// row holds: a journal row or export line that follows what was stored.
Row storedColumns(const Row& stored, const Row& written);

}  // namespace newtrack
