#include "platform/Row.h"

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values) {
  for (const auto& [k, v] : values) set(k, v);
}

int Row::indexOf(const QString& column) const {
  for (int i = 0; i < names_.size(); ++i) {
    // Names of another length never match, also without regard to case:
    // the length test spares the long runs most of the comparisons.
    if (names_[i].size() == column.size() && names_[i].compare(column, Qt::CaseInsensitive) == 0) return i;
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
