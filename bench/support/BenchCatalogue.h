#pragma once
// Catalogue rows for the benchmarks of the catalogue filing: made from a data
// set's tracks, handed to the filing as the catalogue reader hands them.
#include "catalogimport/CatalogueReading.h"
#include "core/Database.h"
#include "core/Row.h"

#include <QList>

namespace bench {

// The rows of a list, one after the other; the list must outlive it.
class ListedRows : public CatalogueRows {
 public:
  explicit ListedRows(const QList<Row>& rows) : rows_(rows) {}
  qint32 count() const override { return static_cast<qint32>(rows_.size()); }
  bool next(Row& row) override {
    if (at_ >= rows_.size()) return false;
    row = rows_[at_++];
    return true;
  }

 private:
  const QList<Row>& rows_;
  int at_ = 0;
};

// An old-format catalogue of `count` rows: even rows by performers of the
// data set (every other one with a title it holds), odd rows by new
// performers, named for the round so that every round adds its own.
QList<Row> catalogueRows(const Database& tracks, int count, int round);

}  // namespace bench
