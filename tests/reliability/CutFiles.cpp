/*
 * Ends the process with kCut from a hook that runs before each write of a pass-through SQLite file
 * layer, so the cutting write never happens. The mode set by atSecondFile or atFirstWriteTo
 * decides which write that is.
 */
#include "CutFiles.h"

#include "PassThroughVfs.h"

#include <QFileInfo>
#include <string>
#include <unistd.h>

namespace cutfiles {
namespace {

enum class Mode { Off, SecondFile, FirstWriteTo };

Mode mode = Mode::Off;
std::string target;        // FirstWriteTo: the database
std::string firstWritten;  // SecondFile: the commit's first database

void beforeWrite(const passthroughvfs::File& f) {
  const std::string& db = f.database;
  // Writes that name no database file never end the process.
  if (db.empty()) return;
  if (mode == Mode::FirstWriteTo && db == target) ::_exit(kCut);
  if (mode == Mode::SecondFile) {
    // The first database written after arming is remembered; a later write to a different one ends
    // the process.
    if (firstWritten.empty()) firstWritten = db;
    else if (db != firstWritten) ::_exit(kCut);
  }
}

}  // namespace

void install() { passthroughvfs::install("quarnel-cut", {beforeWrite, {}, {}}); }

void atSecondFile() {
  firstWritten.clear();
  mode = Mode::SecondFile;
}

void atFirstWriteTo(const QString& databasePath) {
  target = QFileInfo(databasePath).absoluteFilePath().toStdString();
  mode = Mode::FirstWriteTo;
}

void disarm() { mode = Mode::Off; }

}  // namespace cutfiles
