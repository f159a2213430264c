#pragma once
// The drives of the program: the mounted volumes that hold real file systems,
// each named by its root folder, which takes the place of a drive letter.
// The environment variable QUARNEL_VOLUMES (folders separated by ':') replaces
// the mounted volumes in every drive list: exactly its existing folders, in
// its order. Tests give fixture folders in place of volumes that way.
#include <QString>
#include <QStringList>

namespace drives {

inline constexpr char kVolumesVariable[] = "QUARNEL_VOLUMES";

// True while QUARNEL_VOLUMES is set (and not empty).
bool volumesFromEnvironment();

// The root folders of the drives, in the order the lists show them.
QStringList roots();

// The root of the drive holding path (the deepest root that holds it); empty
// when no drive does.
QString rootHolding(const QString& path);

// Free bytes a program may write on the drive of root.
qint64 freeBytes(const QString& root);

// Bytes in use on the drive: the used blocks of a mounted volume; for a folder
// of QUARNEL_VOLUMES the sizes of the regular files below it.
qint64 usedBytes(const QString& root);

}  // namespace drives
