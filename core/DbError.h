#pragma once
// What a database call throws: the kind of failure, a message for the user,
// and the engine's own result code.
#include <QString>
#include <stdexcept>

enum class DbErrorKind {
  Missing,       // the file is not there
  NotADatabase,  // not an SQLite file, or damaged
  ReadOnly,      // the file or its folder cannot be written
  MissingTable,  // a database, but not one of this program
  Duplicate,     // a unique index refused the row
  Busy,          // locked by another program for too long
  Other
};

class DbError : public std::runtime_error {
 public:
  DbError(DbErrorKind kind, const QString& message, int engineCode = 0);
  DbErrorKind kind() const { return kind_; }
  QString message() const { return message_; }
  // The database engine's own result code (SQLite's primary code, e.g. 5 for
  // a database held by another program); 0 when the error is not the engine's.
  int engineCode() const { return engineCode_; }

 private:
  DbErrorKind kind_;
  QString message_;
  int engineCode_ = 0;
};
