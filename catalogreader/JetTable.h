#pragma once
// Reading one table of an Access (Jet) database, as catalogue media bring
// them. The file is outside input: libmdb reads it in a process of its own
// (quarnel-catread, beside the program), so that a damaged file ends in a
// JetError, never in a crash or a hang of the program. Values come typed by
// their Jet column type: yes/no as -1/0, whole numbers, reals, dates as ISO
// text, texts. libmdb reads Null and "" alike; both come as Null.
//
// The reader's reply is awaited in short slices: between them the caller's
// hook runs (a window repaints and takes its clicks there) and may give the
// reading up. A reader silent for longer than the silence limit (a loop in a
// damaged file) counts as a damaged file. The reader gets none of libmdb's
// own settings from the environment (MDBICONV, MDB_JET3_CHARSET, MDBOPTS,
// MDBPATH): a catalogue's text decodes the same for every user.
#include "catalogreader/JetError.h"
#include "core/Row.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class JetTable {
 public:
  // Called every few tens of milliseconds while the reader has not answered;
  // false gives the reading up (JetErrorKind::GivenUp).
  using Waiting = std::function<bool()>;

  // Opens the file, finds the table and each column by name (without regard
  // to case) and counts the table's rows; throws JetError.
  JetTable(const QString& file, const QString& table, const QStringList& columns, Waiting whileWaiting = {});
  ~JetTable();
  JetTable(const JetTable&) = delete;
  JetTable& operator=(const JetTable&) = delete;

  // Rows a first pass over the table fetched.
  qint32 count() const;
  // The next row, its columns under the names asked for; false after the last
  // row. Throws JetError when the file fails part-way.
  bool next(Row& row);

  // The reader program; tests and benchmarks find it beside their own.
  static QString readerProgram();
  // How long the reader may stay silent: 30 seconds.
  static int silenceLimitMs();
  // Tests put another reader (one that hangs, say) and a shorter limit in
  // place; an empty program and 0 restore the program's own.
  static void setReaderForTests(const QString& program, int silenceLimitMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
