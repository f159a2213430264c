#pragma once
// TAG codes: "T", the performer's letter ("_" for anything but A-Z), and the
// next number of that letter in tagbase.mdb, without leading zeros (TA9, TA10).
// Every writer of tracks (editor, imports, the rebuild tool) gives codes here.
#include "core/Database.h"

#include <QChar>
#include <QString>

namespace tagcode {

// The upper-cased first character of the performer when it is an ASCII letter
// A-Z; "_" for anything else (digits, blanks, accents, an empty performer).
QChar letterFor(const QString& performer);

// Records the next code of the performer's letter in table Tracks (the row is
// stored before the code is handed out) and returns it.
QString giveTagCode(const Database& tagDb, const QString& performer);

// The same rule for many codes in a row (imports, the rebuild): its two
// statements are prepared once. It must not outlive the database.
class TagCodeGiver {
 public:
  explicit TagCodeGiver(const Database& tagDb);
  QString give(const QString& performer) const;

 private:
  Database::Statement highest_;
  Database::Statement add_;
};

}  // namespace tagcode
