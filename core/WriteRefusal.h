#pragma once
// The refusal of a write on a connection that cannot write, as things stand
// now: which file keeps it from writing and why. What a write on such a
// connection throws, and what a run says before it walks.
#include "core/DbError.h"

class Database;

DbError writeRefusedOn(const Database& db);
