#pragma once
// The export log quarnelexport.log in the export folder: one line per track,
// fields joined by ";", ended by CR LF, appended only when the folder exists.
// Global.SchrijfExport writes the short line (5 fields), SchrijfExportLang the
// long one (12 fields).
#include "platform/Row.h"

#include <QStringList>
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

// The two writers, on the export folder of the settings record.
void schrijfExport(const QString& trackId, const QString& artiest, const QString& titel,
                   const QString& folder, const QString& fileName);
void schrijfExportLang(const QString& trackId, const QString& artiest, const QString& titel,
                       const QString& folder, const QString& fileName, const QString& jaartal,
                       const QString& jaarcat, const QString& taal, const QString& tempo,
                       const QString& genre, const QString& lengteMin, const QString& lengteSec);

// The fields of a track row, short (5) or long (12): folder and file name from
// `path`, numbers as decimal text, Null as empty text.
QStringList fieldsOf(const Row& track, bool extended);
// Writes the line of a track row with the writer the settings choose
// (long when ExtendedExport is set).
void writeTrack(const Row& track, bool extended);

}  // namespace exportlog
