#pragma once
// The reasons the system gives for a failure (the C library's, SQLite's and
// Qt's own texts, all in English) in the program's words: every message that
// passes such a reason on to the user takes it from here, so that the user
// reads Dutch throughout.
#include <QString>

class QFileDevice;
class QSqlError;

namespace systemtext {

// The reason of a C library error number (errno), in Dutch.
QString ofErrno(int err);

// The last error of a file, in Dutch: the error number behind its error text
// where there is one, else the kind of failure.
QString ofFile(const QFileDevice& file);

// SQLite's reason for a result code (primary or extended), in Dutch. The
// engine's own message, when given, adds the table or column it names
// ("UNIQUE constraint failed: Genres.Genre", "no such table: Audio"); a
// trigger's refusal keeps the words its maker gave it.
QString ofSqlite(int code, const QString& engineMessage = QString());

// A database error as Qt's SQL layer hands it over, in Dutch.
QString ofSqlError(const QSqlError& error);

// The table and column names of a unique index that refused a row, from the
// engine's message ("UNIQUE constraint failed: Uitvoerder.Uitvoerder" gives
// "Uitvoerder.Uitvoerder"); empty when the message names none.
QString uniqueColumnsOf(const QString& engineMessage);

}  // namespace systemtext
