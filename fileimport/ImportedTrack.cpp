/*
 * Builds the table row of one imported audio file from the run's settings, the file's values, its
 * name and its optional length, with fixed values for the remaining columns. It also has the path
 * helpers that join a folder and a name and strip trailing slashes from a folder.
 */
#include "fileimport/ImportedTrack.h"

#include "data/SyncJournal.h"
#include "data/TrackRules.h"
#include "fileimport/SoundFolder.h"
#include "core/FileUtility.h"

namespace audioimport {

QString trackPath(const QString& folder, const QString& fileName) { return fileutil::join(folder, fileName); }

QString exportFolder(const QString& folder) {
  QString f = folder;
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f;
}

Row importedTrackRow(const RunSettings& s, const FileValues& v, const QString& fileName,
                     std::optional<qint64> lengthMs, const QDateTime& now) {
  // One yes value, reused for every flag column set to yes below.
  const int yes = yesNo(true);
  Row r;
  r.set("cdrom", 0);
  r.set("cdrombackup", 0);
  r.set("Artiest", v.performer.toUpper());
  r.set("Titel", v.title.toUpper());
  r.set("Componist", QStringLiteral("-"));
  // The path uses the stored name of the file, not the name as listed.
  r.set("path", trackPath(s.destination, storedName(fileName)));
  r.set("Jaartal", static_cast<qint32>(v.year));
  const std::optional<int> category = track::yearCategory(v.year);
  // No category leaves an explicit null in Jaarcat.
  r.set("Jaarcat", category ? QVariant(*category) : QVariant());
  r.set("Taal", v.language);
  r.set("Tempo", v.tempo);
  r.set("Genre", v.genre);
  // Without a length, neither length column is set at all.
  if (lengthMs) {
    const track::Length l = track::lengthOf(*lengthMs);
    r.set("LengteMin", l.minutes);
    r.set("LengteSec", l.seconds);
  }
  r.set("Intro", 0);
  r.set("Cue", 0);
  r.set("Outtro", 0);
  r.set("OuttroMix", s.mix);
  r.set("Type", s.category);
  r.set("Nonstop", yes);
  r.set("Live", yes);
  // Sets M1 through M12.
  for (int m = 1; m <= 12; ++m) r.set(QStringLiteral("M%1").arg(m), yes);
  for (const char* part : {"VM", "NM", "AV", "NA"}) r.set(QLatin1String(part), yes);
  // Uren is written only when the hours fitted.
  if (s.hours) r.set("Uren", *s.hours);
  r.set("Marker", yesNo(false));
  r.set("import", syncjournal::storedDateTime(now));
  for (const char* day : {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"}) r.set(QLatin1String(day), yes);
  r.set("Opener", yes);
  r.set("AfterPromo", yes);
  return r;
}

}  // namespace audioimport
