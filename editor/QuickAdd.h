#pragma once
// The editor's "+" buttons beside its reference lists: one routine over the
// table of the six, each adding a name to its table of data.mdb on the spot.
#include "core/Database.h"

#include <QString>
#include <optional>
#include <vector>

namespace quickadd {

struct Kind {
  QString button;     // cmdUitv, ...
  QString prompt;
  QString title;
  QString table;      // in data.mdb
  QString column;
  bool upperCase;     // performers are stored in upper case, the others as typed
  QString list;       // the list that shows the new name
  QString duplicate;  // the message when the table holds the name already
};

// The six buttons, in the order of the window.
const std::vector<Kind>& kinds();
const Kind* kindFor(const QString& button);

struct Added {
  QString name;  // as stored
  qint64 id = 0;
};

// Asks for a name and stores it. Cancel or an empty answer adds nothing and
// shows nothing; a name the table holds already (whatever its case) gives the
// button's message, titled "Foutieve ingave", and adds nothing. The name is
// written through ownconnections::forWriting; its refusal, and any other
// failure, goes on to the caller as an exception, nothing stored.
std::optional<Added> run(const Kind& kind, const Database& reference);

}  // namespace quickadd
