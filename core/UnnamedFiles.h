#pragma once
// Files without a name: a file written beside another (a copy, a new export
// log) that nothing of stays however the program ends, where the file system
// has them (a local Linux file system; a network share has not). Named once
// complete through its descriptor's entry in /proc.
#include <QString>
#include <sys/types.h>

namespace unnamedfiles {

// A new file in folder without a name, open for writing; -1 with errno
// EOPNOTSUPP when the file system has no such files (or they are switched
// off for a test), else the system's error.
int create(const QString& folder, mode_t mode);
// A new file that is to have the name `name`, open for writing: without a
// name in its folder where the file system has such files (*unnamed is true;
// link() names it once it is ready), else made under the name at once, never
// through a symbolic link. -1 with errno on failure (EEXIST when something
// has the name already).
int createFor(const QString& name, mode_t mode, bool* unnamed);
// Gives the unnamed file open at fd the name `to`, which must not exist;
// errno-style result (EEXIST when something has that name).
int link(int fd, const QString& to);

// For tests: whether files without a name may be made (true unless set), so
// that the named way is tried on any file system.
void allowForTests(bool allowed);

}  // namespace unnamedfiles
