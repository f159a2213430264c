#pragma once
// The rows of a long list as a grid asks for them: read a page at a time, and
// only the pages used last are held, so that a list of any length costs the
// same. A page that cannot be read shows as empty rows and is read again when
// next asked for; the first such failure since the last reset is handed to
// the owner, once, to be told to the user.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class PagedRows {
 public:
  using Values = QVector<QVariant>;
  using Page = QVector<Values>;
  // Reads `count` rows from place `first` on; a database error is thrown.
  using Reader = std::function<Page(int first, int count)>;
  // Told the database's message of a failed read.
  using Failed = std::function<void(const QString& message)>;

  PagedRows(int pageSize, int maxPages, Reader reader, Failed failed);

  // The row at this place, its page read when not held; nullptr when the
  // page does not reach it (rows deleted since they were counted) or could
  // not be read.
  const Values* row(int place) const;
  // The row when its page is held (nothing is read); nullptr otherwise.
  Values* heldRow(int place);
  // Holds a page read ahead (with the count that the rows follow), as if
  // it had been read when asked for.
  void put(int pageNo, Page rows);
  // Sets one column of every row held, for a change written to all rows.
  void setInHeldRows(int column, const QVariant& value);

  // Drops every page held.
  void clear();
  // Drops every page held, and a failure from now on is told again.
  void reset();

  int pagesHeld() const { return pages_.size(); }

 private:
  const Page* page(int pageNo) const;

  int pageSize_;
  int maxPages_;
  Reader reader_;
  Failed failed_;
  mutable QHash<int, Page> pages_;
  mutable QList<int> recent_;  // page numbers, most recently used first
  // The page found last: a grid asks for its cells row by row, column by column.
  mutable int lastPageNo_ = -1;
  mutable const Page* lastPage_ = nullptr;
  mutable bool failureTold_ = false;
};
