/*
 * Each value is a function-local static returned by reference: made on its first call, then one
 * value shared by every caller that reads or writes it.
 */
#include "data/HandOver.h"

namespace handover {

Query& listQuery() {
  static Query q;
  return q;
}

qint32& selectedTrackId() {
  static qint32 id = 0;
  return id;
}

bool& newTrackMode() {
  static bool b = false;
  return b;
}

bool& checkMissingData() {
  static bool b = false;
  return b;
}

bool& checkMissingFiles() {
  static bool b = false;
  return b;
}

bool& checkTrackLengths() {
  static bool b = false;
  return b;
}

}  // namespace handover

const QString& numeralChars() {
  static const QString s = QStringLiteral("0123456789");
  return s;
}
