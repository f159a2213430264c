#pragma once
// The one order in which a track list shows the rows of its query, and in
// which the editor walks them: the query's own sort, then its tie rule, so
// that every row has exactly one place. A sort on the category alone goes on
// by performer (the category index holds the performer next), and every sort
// ends on the key `id`, in the direction of the sort's last word.
#include <QString>
#include <QVector>

namespace listorder {

struct Term {
  QString column;
  bool descending = false;
};

struct Order {
  // Every sort column with its direction, the key last; empty when the sort
  // is not a plain list of columns (see sql).
  QVector<Term> terms;
  // The whole ORDER BY text, tie rule included.
  QString sql;
  bool plain() const { return !terms.isEmpty(); }
  // Whether the order reads the column (names match without regard to case).
  bool uses(const QString& column) const;
};

// The full order of a sort clause as the list's queries carry it
// ("[jaartal] DESC", "[lengtemin],[lengtesec] ASC", "Artiest", or empty).
Order of(const QString& orderBy);

}  // namespace listorder
