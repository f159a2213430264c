/*
 * Pulls bytes from source_ into buffer_ as they are needed and parses the reader's stream. start
 * reads 'H' with one type per column and 'C' with the count, and next turns each 'R' into a Row
 * until 'E' is checked against that count. Any broken or unexpected byte throws JetError.
 */
#include "catalogreader/JetReply.h"

#include <QtEndian>

namespace {

// Jet column types (libmdb's numbers).
enum JetType {
  Bool = 0x01, Byte = 0x02, Int = 0x03, LongInt = 0x04, Money = 0x05, Float = 0x06, Double = 0x07,
  DateTime = 0x08, Text = 0x0a, Memo = 0x0c, Numeric = 0x10,
};

// The longest value the reader sends (its bind size).
constexpr qint32 kLongestValue = 1 << 20;

// Empty bytes mean no value; a number that does not parse falls back to text.
QVariant typed(int type, const QByteArray& bytes) {
  if (bytes.isEmpty()) return QVariant();
  switch (type) {
    // Any bool text other than "0" becomes -1.
    case Bool: return bytes == "0" ? 0 : -1;
    case Byte:
    case Int:
    case LongInt: {
      bool ok = false;
      const qlonglong v = bytes.toLongLong(&ok);
      if (ok) return v;
      break;
    }
    case Money:
    case Float:
    case Double:
    case Numeric: {
      QByteArray b = bytes;
      // Commas become points, so "1,5" parses as 1.5.
      b.replace(',', '.');
      bool ok = false;
      const double v = b.toDouble(&ok);
      if (ok) return v;
      break;
    }
    default: break;
  }
  return QString::fromUtf8(bytes);
}

}  // namespace

JetReply::JetReply(Source source, const QStringList& columns) : source_(std::move(source)), names_(columns) {}

void JetReply::fail(JetErrorKind kind) const { throw JetError(kind, QString()); }

void JetReply::need(qsizetype n) {
  while (buffer_.size() - pos_ < n) {
    // Bytes already read are dropped only once at least half the buffer is consumed: with 100
    // bytes and pos_ at 60, the 60 go before more are appended.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {  // drop what was read before growing
      buffer_.remove(0, pos_);
      pos_ = 0;
    }
    if (!source_(buffer_)) fail(JetErrorKind::Damaged);  // crashed, cut short or silent too long
  }
}

char JetReply::takeByte() {
  need(1);
  return buffer_.at(pos_++);
}

qint32 JetReply::takeInt() {
  need(4);
  const qint32 v = qFromLittleEndian<qint32>(buffer_.constData() + pos_);
  pos_ += 4;
  return v;
}

QByteArray JetReply::takeBytes(qint32 n) {
  need(n);
  QByteArray b = buffer_.mid(pos_, n);
  pos_ += n;
  return b;
}

// A refusal: 'X' and its reason up to the line end.
void JetReply::refused() {
  // Keeps reading until the reason's line end has come or the source stops.
  while (buffer_.indexOf('\n', pos_) < 0 && source_(buffer_)) {
  }
  const QByteArray rest = buffer_.mid(pos_);
  const QByteArray why = rest.left(rest.indexOf('\n'));
  if (why.startsWith("no-table")) fail(JetErrorKind::MissingTable);
  if (why.startsWith("no-column")) fail(JetErrorKind::MissingColumn);
  if (why.startsWith("not-jet")) fail(JetErrorKind::NotJet);
  // Any other reason, "damaged" included, counts as damaged.
  fail(JetErrorKind::Damaged);
}

void JetReply::start() {
  char c = takeByte();
  if (c == 'X') refused();
  // A column count that differs from the names asked for means the stream does not match.
  if (c != 'H' || takeInt() != names_.size()) fail(JetErrorKind::Damaged);
  for (int i = 0; i < names_.size(); ++i) types_ << takeInt();
  c = takeByte();
  if (c != 'C') fail(JetErrorKind::Damaged);
  count_ = takeInt();
  if (count_ < 0) fail(JetErrorKind::Damaged);
}

bool JetReply::next(Row& row) {
  if (ended_) return false;
  const char c = takeByte();
  if (c == 'E') {
    ended_ = true;
    // An 'E' after fewer rows than counted means rows were lost.
    if (delivered_ != count_) fail(JetErrorKind::Damaged);
    return false;
  }
  if (c != 'R' || delivered_ >= count_) fail(JetErrorKind::Damaged);
  // The row is built aside and moved into row only once all its columns are read, so a throw
  // leaves the caller's row as it was.
  Row r;
  for (int i = 0; i < names_.size(); ++i) {
    const qint32 n = takeInt();
    // A negative or overlong length throws before any of its bytes are requested.
    if (n < 0 || n > kLongestValue) fail(JetErrorKind::Damaged);
    r.set(names_[i], typed(types_[i], takeBytes(n)));
  }
  ++delivered_;
  row = std::move(r);
  return true;
}
