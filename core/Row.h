#pragma once
// One database row, or a set of column values to write: column names match
// without regard to case ("titel" and "Titel" are one column), and the order in
// which the columns were set is kept.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <utility>

class Row {
 public:
  Row() = default;
  Row(std::initializer_list<std::pair<QString, QVariant>> values);

  bool contains(const QString& column) const { return indexOf(column) >= 0; }
  QVariant value(const QString& column) const;  // invalid QVariant when absent
  void set(const QString& column, const QVariant& value);
  void remove(const QString& column);
  bool isEmpty() const { return names_.isEmpty(); }
  int size() const { return names_.size(); }
  const QStringList& columns() const { return names_; }
  QVariant at(int i) const { return values_.at(i); }
  // The place of a column in columns(), -1 when absent.
  int indexOf(const QString& column) const;
  // Replaces the value at a place of columns(). A result's rows share their
  // column names this way: a copy of the first row with its values replaced.
  void setAt(int i, const QVariant& value) { values_[i] = value; }
  void reserve(int columns);

  // Convenience readers with the column's NULL read as the given default.
  QString text(const QString& column, const QString& ifNull = QString()) const;
  qint64 integer(const QString& column, qint64 ifNull = 0) const;
  double number(const QString& column, double ifNull = 0) const;
  bool flag(const QString& column) const;  // yes/no: true for any non-zero value
  bool isNull(const QString& column) const;

 private:
  void addToTable(int i);
  void rebuildTable(int capacity);

  QStringList names_;
  QVector<QVariant> values_;
  // Per name its length and folded first and last letters: two names whose
  // keys differ never match, so a look-up compares whole names only rarely.
  QVector<quint32> keys_;
  // An open-addressed table of places by key (-1 free), at least twice as
  // long as the names: a look-up in a row of eighty columns probes one or
  // two places instead of reading every key. Copies of a row share it.
  QVector<qint16> table_;
};

// Yes/no columns hold -1 for true and 0 for false.
inline int yesNo(bool b) { return b ? -1 : 0; }
