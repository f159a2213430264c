#include "platform/Row.h"

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values) {
  for (const auto& [k, v] : values) set(k, v);
}

namespace {

// A cheap first look at one letter of two names: false only when both are
// ASCII and differ without regard to case, which the full comparison would
// also find (an ASCII letter folds only to its ASCII partner). A letter
// outside ASCII leaves the answer to the full comparison.
inline bool mayMatch(char16_t a, char16_t b) {
  if (a >= 0x80 || b >= 0x80) return true;
  if (a >= 'A' && a <= 'Z') a += 32;
  if (b >= 'A' && b <= 'Z') b += 32;
  return a == b;
}

}  // namespace

int Row::indexOf(const QString& column) const {
  const qsizetype n = column.size();
  if (n == 0) {
    for (int i = 0; i < names_.size(); ++i)
      if (names_[i].isEmpty()) return i;
    return -1;
  }
  const char16_t first = column.at(0).unicode();
  const char16_t last = column.at(n - 1).unicode();
  for (int i = 0; i < names_.size(); ++i) {
    // Names of another length never match, also without regard to case; the
    // first and last letters rule out most of the rest before the full test.
    const QString& name = names_[i];
    if (name.size() != n || !mayMatch(name.at(n - 1).unicode(), last) || !mayMatch(name.at(0).unicode(), first))
      continue;
    if (name.compare(column, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QVariant Row::value(const QString& column) const {
  int i = indexOf(column);
  return i < 0 ? QVariant() : values_[i];
}

void Row::set(const QString& column, const QVariant& value) {
  int i = indexOf(column);
  if (i < 0) {
    names_.append(column);
    values_.append(value);
  } else {
    values_[i] = value;
  }
}

void Row::remove(const QString& column) {
  int i = indexOf(column);
  if (i >= 0) {
    names_.removeAt(i);
    values_.removeAt(i);
  }
}

bool Row::isNull(const QString& column) const {
  QVariant v = value(column);
  return !v.isValid() || v.isNull();
}

QString Row::text(const QString& column, const QString& ifNull) const {
  return isNull(column) ? ifNull : value(column).toString();
}

qint64 Row::integer(const QString& column, qint64 ifNull) const {
  if (isNull(column)) return ifNull;
  bool ok = false;
  qint64 n = value(column).toLongLong(&ok);
  if (ok) return n;
  double d = value(column).toDouble(&ok);
  return ok ? static_cast<qint64>(d) : ifNull;
}

double Row::number(const QString& column, double ifNull) const {
  if (isNull(column)) return ifNull;
  bool ok = false;
  double d = value(column).toDouble(&ok);
  return ok ? d : ifNull;
}

bool Row::flag(const QString& column) const { return integer(column, 0) != 0; }
