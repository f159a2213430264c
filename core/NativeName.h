#pragma once
// File names as the disk holds them: bytes, UTF-8 as a rule. A name that is
// not valid UTF-8 (written by an older system in Latin-1 or Windows-1252)
// still goes through a QString and back unchanged: each byte that is no part
// of a valid UTF-8 sequence is held as the code point U+DC00 plus the byte, a
// lone surrogate, which no valid name decodes to. Such a path is for the
// program's own file operations, which all encode it with nativeName(); it is
// shown, and a file keeps it in a database, in its readable spelling.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fileutil {

// The bytes of a path for the system's calls.
QByteArray nativeName(const QString& path);
// A path or name from the system, every byte of it kept.
QString fromNativeName(const QByteArray& bytes);

// True when the text holds bytes that are not UTF-8.
bool holdsRawBytes(const QString& text);
// The text as a person reads it: each byte that is not UTF-8 read as
// Windows-1252 (Latin-1 where that leaves a byte unnamed); everything else
// unchanged. Valid UTF-8 that encodes the result: a name the program can store.
QString readableName(const QString& text);

// The names of the entries of a folder ("." and ".." left out), each with
// every byte kept; none when it cannot be read.
QStringList namesIn(const QString& folder);

// Renames a file within its file system, never replacing what stands at `to`.
// False (with errno set) when it cannot.
bool renameNoReplace(const QString& from, const QString& to);

}  // namespace fileutil
