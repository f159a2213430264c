#pragma once
// The rows of a long list as a grid asks for them: read a page at a time, and
// only the pages used last are held, so that a list of any length costs the
// same. A page that cannot be read shows as empty rows and is read again when
// next asked for; the first such failure since the last reset is handed to
// the owner, once, to be told to the user.
//
// Pages held can be marked out of date (another program changed the rows):
// where the rows carry their key, each such page is read again by the keys
// of its rows when it is next asked for, so that it keeps its rows in their
// places and shows what they hold now.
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
  // Reads the rows of these keys now, in their order (a database error is thrown).
  using ReaderByKeys = std::function<Page(const QVector<qint64>& keys)>;

  PagedRows(int pageSize, int maxPages, Reader reader, Failed failed);

  // The rows carry their key in this column; a page out of date is read
  // again by its keys (without it, it is read again as a new page).
  void readAgainByKeys(int keyColumn, ReaderByKeys reader);
  // Every page held now is out of date: read again when next asked for.
  void outdate() const;

  // The row at this place, its page read when not held; nullptr when the
  // page does not reach it (rows deleted since they were counted) or could
  // not be read.
  const Values* row(int place) const;
  // The row when its page is held (nothing is read); nullptr otherwise.
  Values* heldRow(int place);
  // Holds a page read ahead (with the count that the rows follow), as if
  // it had been read when asked for.
  void put(int pageNo, Page rows);

  // Drops every page held.
  void clear();
  // Drops every page held, and a failure from now on is told again.
  void reset();

  int pagesHeld() const { return pages_.size(); }

 private:
  struct Held {
    Page rows;
    quint64 age = 0;  // the age of the pages when it was read
  };
  const Page* page(int pageNo) const;
  // Reads the page anew; false (the failure told once) when it cannot be read.
  bool read(int pageNo, Page& rows, const Held* outdated) const;
  void fail(const QString& message) const;

  int pageSize_;
  int maxPages_;
  Reader reader_;
  Failed failed_;
  int keyColumn_ = -1;
  ReaderByKeys byKeys_;
  mutable quint64 age_ = 0;  // moves on with every outdate()
  mutable QHash<int, Held> pages_;
  mutable QList<int> recent_;  // page numbers, most recently used first
  // The page found last: a grid asks for its cells row by row, column by column.
  mutable int lastPageNo_ = -1;
  mutable const Page* lastPage_ = nullptr;
  mutable bool failureTold_ = false;
};
