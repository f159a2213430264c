#pragma once
// Another program on the track database: SQLite alone, as a user runs it,
// for the suites that have no use for the editor's fixture itself (made in
// EditorTestSupport.cpp, declared there too).
#include <QString>

#include <functional>

// In a Station of that user: "read" opens the database at path and reads,
// keeping it open, so that the side files are that user's with the database
// file's mode ("reads" or "writes"); "close" closes it.
std::function<QString(const QString& command)> plainSqliteClientOn(const QString& path);
