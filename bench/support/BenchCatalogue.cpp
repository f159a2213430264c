/*
 * Builds catalogue rows for the filing benchmarks: up to count/2 tracks with ids divisible by 97
 * are read once, and rows alternate between those tracks' performers and performers named for the
 * round and index.
 */
#include "bench/support/BenchCatalogue.h"

namespace bench {

QList<Row> catalogueRows(const Database& tracks, int count, int round) {
  const QVector<Row> held = tracks.rows(
      QStringLiteral("SELECT Artiest, Titel FROM Audio WHERE id % 97 = 0 ORDER BY id LIMIT ?"), {count / 2});
  QList<Row> rows;
  for (int i = 0; i < count; ++i) {
    Row r;
    if (i % 2 == 0) {
      const Row& h = held[(i / 2) % held.size()];
      // Even row i takes track (i/2) modulo the held count, its performer with a space appended;
      // when i is a multiple of 4 it also keeps that track's title, e.g. i=4 takes track 2 and its
      // title.
      r.set("artiest", h.text("Artiest") + " ");
      r.set("Titel", i % 4 == 0 ? h.text("Titel") : QStringLiteral("Nieuwe titel %1").arg(i));
    } else {
      r.set("artiest", QStringLiteral("Nieuwe band %1-%2").arg(round).arg(i));
      r.set("Titel", QStringLiteral("Titel %1").arg(i));
    }
    r.set("path", QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i));
    r.set("jaartal", 1980 + i % 20);
    r.set("taal", "Engels");
    r.set("type", "HITS");
    for (int m = 1; m <= 12; ++m) r.set(QStringLiteral("M%1").arg(m), -1);
    r.set("Uren", 48);
    rows << r;
  }
  return rows;
}

}  // namespace bench
