#pragma once
// The export log quarnelexport.log in the export folder: one line per track,
// fields joined by ";", ended by CR LF, appended only when the folder exists;
// the short line has 5 fields, the long one 12. A new track's line is written
// through the outbox (data/Outbox.h), which appends it once the track is
// stored, also after a sudden end.
#include "platform/Row.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

namespace exportlog {

class ExportError : public std::runtime_error {
 public:
  explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString fileName();  // "quarnelexport.log"
QString logPath(const QString& exportFolder);

// The line of the given fields: joined by ";" as they are, except that a line
// break or NUL inside a field becomes a blank so that one track is one line.
QString lineOf(const QStringList& fields);

// Appends one line to the log of the folder; nothing when the folder does not
// exist. Throws ExportError when the file cannot be written.
void appendLine(const QString& exportFolder, const QStringList& fields);
// The same for several lines at once (the tracks of one stored batch), in
// one write.
void appendLines(const QString& exportFolder, const QList<QStringList>& lines);

// Tests only: called right before (true) and after (false) every append,
// so that a test can end the process at that moment; nullptr: nothing.
void setAppendWatcherForTests(std::function<void(bool before)> watcher);

// The fields of a track row, short (5) or long (12): folder and file name from
// `path`, numbers as decimal text, Null as empty text.
QStringList fieldsOf(const Row& track, bool extended);

}  // namespace exportlog
