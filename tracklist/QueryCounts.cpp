#include "tracklist/QueryCounts.h"

// data_version moves with every commit of another connection, total_changes()
// with every row this one writes.
QString QueryCounts::stateOf(const Database& db) {
  // The numbers are the connection's own: one opened again (after a take-over
  // of the file's side files) starts them anew.
  const QString state =
      db.scalar(QStringLiteral("SELECT data_version || ':' || total_changes() FROM pragma_data_version")).toString();
  return db.connection().connectionName() + QLatin1Char(':') + state;
}

qint64 QueryCounts::count(const Database& db, const Query& q) {
  const QString sql = q.countSql();
  const QString state = stateOf(db);
  for (int i = 0; i < kept_.size(); ++i) {
    const Kept& k = kept_[i];
    if (k.sql != sql || k.binds != q.binds) continue;
    if (k.state != state) {
      kept_.removeAt(i);
      break;
    }
    kept_.move(i, 0);
    return kept_.front().rows;
  }
  const qint64 rows = db.count(q);
  // Counted inside no transaction of ours: the state read before still holds
  // unless another connection committed in between, which the next look sees.
  kept_.prepend({sql, q.binds, state, rows});
  while (kept_.size() > kKept) kept_.removeLast();
  return rows;
}
