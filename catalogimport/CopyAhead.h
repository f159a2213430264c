#pragma once
// The copies made ahead of a catalogue import run (core/CopiesAhead.h):
// on a worker, each row's catalogue path is checked and placed under the
// destination and its file found on the medium (placeFile), then copied
// while the run stores the rows before it.
#include "catalogimport/ImportPaths.h"
#include "core/CopiesAhead.h"

namespace importrun {

// The plan of a row from its catalogue path.
filecopy::CopiesAhead::Planner rowPlanner(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot);

// A row's plan and the placed file it stands for, each way.
filecopy::Plan planOf(const PlacedFile& file);
PlacedFile placedFile(const filecopy::Plan& plan);

}  // namespace importrun
