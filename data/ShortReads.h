#pragma once
// The rows of a query in its order, read so that no read lasts long: first
// the ids in the query's order, in one read of ids alone, then the rows by
// id in small batches, each a read of its own, in that order. Other stations
// share the file: with a rollback journal (a network folder) a read holds
// their commits off for as long as it lasts, so a walk over a large table in
// one read would keep them waiting. Every row the query held at the read of
// the ids comes once, as it is at its turn; one deleted meanwhile is left
// out.
#include "core/Database.h"
#include "core/Query.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace shortreads {

// The columns' values of each row, in the order `columns` names them.
using Values = QVector<QVariant>;

// Calls `each` for every row of `q` (its order as given) in turn. Throws
// DbError when a read fails, and whatever `each` throws.
void forEachRow(const Database& db, const Query& q, const QStringList& columns,
                const std::function<void(const Values&)>& each);

// The ids of q's rows in its order, in one read of ids alone.
QVector<qint64> idsOf(const Database& db, const Query& q);
// The same as forEachRow for the rows of table with these ids, in their
// order (ids read before, e.g. the rows a list shows); a row gone since is
// left out.
void forEachRowOf(const Database& db, const QString& table, const QVector<qint64>& ids, const QStringList& columns,
                  const std::function<void(const Values&)>& each);

}  // namespace shortreads
