#pragma once
// The two catalogue formats and their work lists: which table and columns a
// reading takes from a catalogue, and the work tables it files them into
// (new tracks, ticked for import, and duplicates of tracks already held).
#include <QString>
#include <QStringList>

namespace catalogue {

enum class Format {
  Old,  // \kelvasto\kelvasto.mdb, table Tracks; work list temp/work.mdb
  New,  // index.mdb in the medium's root, table Audio; work list temp/work2.mdb
};

// The catalogue's table: "Tracks" or "Audio".
QString catalogueTable(Format f);
// The columns a reading takes from the catalogue, spelled as the catalogue does.
const QStringList& catalogueColumns(Format f);

// The work tables: new tracks ("Tracks" or "Audio") and duplicates ("Dupes").
QString newTracksTable(Format f);
QString dupesTable();
// The work file in the program's temp folder ("work.mdb", "work2.mdb") and
// its empty template ("cleanwork.mdb", "cleanwork2.mdb").
QString workFile(Format f);
QString templateFile(Format f);

// The columns of a work row after Marker, in the order the reading writes
// them; the new format's duplicates also have jaarcat.
QStringList workColumns(Format f, bool dupes);

}  // namespace catalogue
