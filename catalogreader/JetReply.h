#pragma once
// The catalogue reader's stream (catalogreader/CatalogueRead.h) read back into
// typed rows: yes/no as -1/0, whole numbers, reals, dates as ISO text, texts.
// The bytes come from the reader process; a stream that breaks off or says
// anything unexpected counts as a damaged file.
#include "catalogreader/JetError.h"
#include "core/Row.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <functional>

class JetReply {
 public:
  // Appends the bytes that have come to `into`; false when no more will come.
  using Source = std::function<bool(QByteArray& into)>;

  JetReply(Source source, const QStringList& columns);

  // Reads the header and the row count. Throws JetError (its kind only, no
  // message) for a refusal or a damaged stream.
  void start();
  qint32 count() const { return count_; }
  // The next row under the names asked for; false after the last row.
  // Throws JetError like start().
  bool next(Row& row);

 private:
  [[noreturn]] void fail(JetErrorKind kind) const;
  [[noreturn]] void refused();
  void need(qsizetype n);
  char takeByte();
  qint32 takeInt();
  QByteArray takeBytes(qint32 n);

  Source source_;
  QStringList names_;
  QVector<int> types_;
  QByteArray buffer_;
  qsizetype pos_ = 0;  // first unread byte of buffer_
  qint32 count_ = 0;
  qint32 delivered_ = 0;
  bool ended_ = false;
};
