#pragma once
// Reading and writing the export log through a descriptor, shared by the
// delivery of lines (data/ExportLog.h) and the log written anew
// (data/NewExportLog.h). Errors come back errno-style, for their callers to
// tell in their own words.
#include <QByteArray>

namespace logfile {

// Writes all of `bytes` at the descriptor's place; false with errno set when
// the file refuses (a write that takes nothing counts as EIO).
bool writeAll(int fd, const QByteArray& bytes);

// Up to `size` bytes of the file from `at` on; fewer where the file ends.
QByteArray readAt(int fd, qint64 at, qint64 size);
// The same into memory the caller has; returns how many bytes came.
qint64 readInto(int fd, qint64 at, char* to, qint64 size);

// Where the file's whole lines end: just after its last line break, at or
// before `size` (0 when there is none). -1 with errno set when it cannot be
// read. Nothing is changed.
qint64 wholeLinesEnd(int fd, qint64 size);

}  // namespace logfile
