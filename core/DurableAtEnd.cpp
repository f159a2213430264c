/*
 * Relaxes synchronous to NORMAL on each open WAL database for a run, then restores the earlier
 * level and calls makeDurable.
 */
#include "core/DurableAtEnd.h"
#include "core/Quietly.h"

DurableAtEnd::DurableAtEnd(std::initializer_list<const Database*> dbs) {
  for (const Database* db : dbs) {
    if (!db || !db->isOpen()) continue;
    QVariant previous;
    // Throwing inside quietly leaves a non-WAL file unrelaxed, so it is never held and keeps its
    // setting.
    const bool relaxed = quietly([&] {
      if (db->scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw std::exception();
      previous = db->scalar(QStringLiteral("PRAGMA synchronous"));
      db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    });
    if (relaxed) held_ << Held{db, previous};
  }
}

DurableAtEnd::~DurableAtEnd() { flush(); }

void DurableAtEnd::flush() {
  // std::exchange empties held_ first, so a later flush or the destructor does nothing.
  for (const Held& h : std::exchange(held_, {})) {
    // The setting is a small number from SQLite itself, never outside text.
    const qlonglong level = h.synchronous.isValid() ? h.synchronous.toLongLong() : 2;
    quietly([&] { h.db->exec(QStringLiteral("PRAGMA synchronous=%1").arg(level)); });
    quietly([&] { h.db->makeDurable(); });
  }
}
