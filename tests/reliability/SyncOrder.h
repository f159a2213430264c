#pragma once
// A file layer under SQLite that watches the order of writes and syncs: a
// file written and not yet synced is not on disk (a power cut takes it). A
// test names the databases whose values the changes carry (the tag base, the
// reference lists), the track database and the journal; every moment at which
// one of those is still not on disk while the change could already be (a
// sync of the track database) or its delivery begins (a write to the journal,
// an export line) is noted.
#include <QString>
#include <QStringList>

namespace syncorder {

// Puts the layer under every connection opened from now on (once per process).
void install();
// Starts watching; what was written before counts as on disk.
void watch(const QStringList& carried, const QString& tracks, const QString& journal);
// An export line is about to be written (from the export log's test watcher).
void exportLine();
// The moments noted since watch(), in words; empty: the order held.
QStringList faults();
void stop();

}  // namespace syncorder
