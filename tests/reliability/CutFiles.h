#pragma once
// A file layer under SQLite that ends the process at a chosen write, as a
// power cut there would: what was written before stays whole, the write and
// everything after it never happen. For tests that fork a child, cut it off
// at a boundary between two commits, and look at what the next start makes
// of the files.
#include <QString>

namespace cutfiles {

// The exit code of a process the cut ended.
constexpr int kCut = 9;

// Puts the layer under every connection opened from now on (once per process).
void install();

// The first write to a database file (or its write-ahead log) names the
// commit's first file; the first write to another database ends the process.
void atSecondFile();
// The first write to this database file (or its log or journal) ends the process.
void atFirstWriteTo(const QString& databasePath);
// Nothing ends the process.
void disarm();

}  // namespace cutfiles
