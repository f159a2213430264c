#pragma once
// The columns of a track row (table Audio of quarnel.mdb), in the order the
// full journal row carries them, then those only the editor uses.
#include <QString>
#include <QStringList>

enum class ColumnType { AutoNumber, Long, Integer, Single, Boolean, Date, Text, Number };

struct TrackColumn {
  const char* name;
  ColumnType type;
};

// Every column of Audio, `id` first.
const QVector<TrackColumn>& trackColumns();
// The track columns the sync journal carries (all but `id`).
QStringList journalColumnNames();
// The 70 track columns of the full journal row written by the list's delete and
// the batch editing (after `Action`), in their order and spelling.
const QStringList& fullJournalColumns();
// The 69 track columns a printed list carries (table Audio of the print
// database), in their copy order and in the print table's own spelling.
const QStringList& printColumns();
