#include "core/Row.h"

#include <limits>
#include <stdexcept>

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values) {
  for (const auto& [k, v] : values) set(k, v);
}

namespace {

// One letter of a name for its key: the low byte of its case fold, which two
// letters that match without regard to case share (the full comparison folds
// letter by letter, a name's length included). Half of a surrogate pair is
// folded only with its partner, so it counts as one fixed mark.
inline quint32 letterKey(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return u >= 'A' && u <= 'Z' ? u + 32 : u;  // ASCII folds to itself or its lower case
  if (c.isSurrogate()) return 0xFF;
  return c.toCaseFolded().unicode() & 0xFF;
}

inline quint32 keyOf(const QString& name) {
  const qsizetype n = name.size();
  if (n == 0) return 0;
  return (quint32(n & 0xFFFF) << 16) | (letterKey(name.at(0)) << 8) | letterKey(name.at(n - 1));
}

inline quint32 slotOf(quint32 key, qsizetype tableSize) {
  return (key * 2654435761u >> 8) & quint32(tableSize - 1);
}

}  // namespace

int Row::indexOf(const QString& column) const {
  if (table_.isEmpty()) return -1;
  const quint32 key = keyOf(column);
  const qsizetype size = table_.size();
  for (quint32 s = slotOf(key, size);; s = (s + 1) & quint32(size - 1)) {
    const int i = table_[s];
    if (i < 0) return -1;
    // Most names are looked up as they were written: the plain comparison first.
    if (keys_[i] == key && (names_[i] == column || names_[i].compare(column, Qt::CaseInsensitive) == 0)) return i;
  }
}

void Row::addToTable(int i) {
  const qsizetype size = table_.size();
  for (quint32 s = slotOf(keys_[i], size);; s = (s + 1) & quint32(size - 1)) {
    if (table_[s] < 0) {
      table_[s] = qint16(i);
      return;
    }
  }
}

void Row::rebuildTable(int capacity) {
  qsizetype size = 16;
  while (size < 2 * qsizetype(capacity)) size *= 2;
  table_ = QVector<qint16>(size, qint16(-1));
  for (int i = 0; i < keys_.size(); ++i) addToTable(i);
}

void Row::reserve(int columns) {
  names_.reserve(columns);
  values_.reserve(columns);
  keys_.reserve(columns);
  if (2 * qsizetype(columns) > table_.size()) rebuildTable(columns);
}

QVariant Row::value(const QString& column) const {
  int i = indexOf(column);
  return i < 0 ? QVariant() : values_[i];
}

void Row::set(const QString& column, const QVariant& value) {
  int i = indexOf(column);
  if (i < 0) {
    if (names_.size() >= std::numeric_limits<qint16>::max()) throw std::length_error("Row: too many columns");
    names_.append(column);
    values_.append(value);
    keys_.append(keyOf(column));
    if (2 * names_.size() > table_.size()) rebuildTable(int(names_.size()));
    else addToTable(int(names_.size()) - 1);
  } else {
    values_[i] = value;
  }
}

void Row::remove(const QString& column) {
  int i = indexOf(column);
  if (i >= 0) {
    names_.removeAt(i);
    values_.removeAt(i);
    keys_.removeAt(i);
    rebuildTable(int(names_.size()));
  }
}

namespace {

// The value at a place, nullptr for an absent or NULL column.
const QVariant* present(const QVector<QVariant>& values, int i) {
  if (i < 0) return nullptr;
  const QVariant& v = values[i];
  return v.isValid() && !v.isNull() ? &v : nullptr;
}

}  // namespace

bool Row::isNull(const QString& column) const { return !present(values_, indexOf(column)); }

QString Row::text(const QString& column, const QString& ifNull) const {
  const QVariant* v = present(values_, indexOf(column));
  return v ? v->toString() : ifNull;
}

qint64 Row::integer(const QString& column, qint64 ifNull) const {
  const QVariant* v = present(values_, indexOf(column));
  if (!v) return ifNull;
  bool ok = false;
  qint64 n = v->toLongLong(&ok);
  if (ok) return n;
  double d = v->toDouble(&ok);
  return ok ? static_cast<qint64>(d) : ifNull;
}

double Row::number(const QString& column, double ifNull) const {
  const QVariant* v = present(values_, indexOf(column));
  if (!v) return ifNull;
  bool ok = false;
  double d = v->toDouble(&ok);
  return ok ? d : ifNull;
}

bool Row::flag(const QString& column) const { return integer(column, 0) != 0; }
