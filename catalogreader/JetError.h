#pragma once
// What reading a catalogue table throws: the kind of failure and a message
// for the user.
#include <QString>
#include <stdexcept>

enum class JetErrorKind {
  NotJet,         // not an Access database, or unreadable
  Damaged,        // a database, but its pages cannot be read
  MissingTable,
  MissingColumn,
  GivenUp,        // the caller's hook gave the reading up
};

class JetError : public std::runtime_error {
 public:
  JetError(JetErrorKind kind, const QString& message);
  JetErrorKind kind() const { return kind_; }
  QString message() const { return message_; }

 private:
  JetErrorKind kind_;
  QString message_;
};
