/*
 * Turns a template into a Plan of column writes shared by every track; writesFor then adds, per
 * track, the moved path when the drive section is ticked. An unticked section does nothing; a
 * ticked one marks changes even with an empty box and writes its value only when it converts. The
 * number and year sections mark the plan unfit when their text is not a 32-bit whole number. plan
 * calls the sections in a fixed order, which becomes the order of the Row's columns.
 */
#include "batch/Sections.h"

#include "data/TextNumbers.h"
#include "data/TrackRules.h"
#include "core/FileUtility.h"

#include <QDir>

namespace batch {
namespace {

// Index i of a template's flag array writes column i of the matching list.
const char* const kMonths[] = {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12"};
const char* const kDays[] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};
const char* const kParts[] = {"VM", "NM", "AV", "NA"};
const char* const kUsage[] = {"Nonstop", "Live", "Opener", "AfterPromo"};

// N ties each flag array to its column list, so lists of different lengths do not compile.
template <size_t N>
void flags(Plan& p, bool ticked, const std::array<bool, N>& boxes, const char* const (&columns)[N]) {
  if (!ticked) return;
  p.changes = true;
  for (size_t i = 0; i < N; ++i) p.values.set(QString::fromLatin1(columns[i]), yesNo(boxes[i]));
}

// A number box: its text as a whole number of 32 bits; an empty box writes nothing.
void number(Plan& p, bool ticked, const QString& text, const char* column) {
  if (!ticked) return;
  p.changes = true;
  if (text.isEmpty()) return;
  // When toInt32 gives nothing the column stays unwritten and the plan becomes unfit.
  if (const auto n = textnum::toInt32(text)) p.values.set(QString::fromLatin1(column), *n);
  else p.unfit = true;
}

void text(Plan& p, bool ticked, const QString& value, const char* column) {
  if (!ticked) return;
  p.changes = true;
  if (!value.isEmpty()) p.values.set(QString::fromLatin1(column), value);
}

// A list of names that stores ids: the id of the entry the box names; typed
// text that names no entry writes nothing.
void entryId(Plan& p, bool ticked, const QString& shown, const QVariant& id, const char* column) {
  if (!ticked) return;
  p.changes = true;
  // A null or invalid id also writes nothing, so text that chose no entry leaves the column as it
  // was.
  if (!shown.isEmpty() && id.isValid() && !id.isNull()) p.values.set(QString::fromLatin1(column), id);
}

void year(Plan& p, const Template& t) {
  if (!t.year) return;
  p.changes = true;
  if (t.yearText.isEmpty()) return;
  const auto y = textnum::toInt32(t.yearText);
  if (!y) {  // no year, so no category either
    p.unfit = true;
    return;
  }
  p.values.set(QStringLiteral("Jaartal"), *y);
  // Jaartal is written even when yearCategory gives no category for that year.
  if (const auto cat = track::yearCategory(*y)) p.values.set(QStringLiteral("Jaarcat"), *cat);
}

}  // namespace

Plan plan(const Template& t) {
  Plan p;
  flags(p, t.months, t.monthFlags, kMonths);
  flags(p, t.weekdays, t.dayFlags, kDays);
  flags(p, t.dayParts, t.partFlags, kParts);
  number(p, t.hours, t.hoursText, "Uren");
  flags(p, t.usage, t.usageFlags, kUsage);
  // Only copied here: the path depends on each track, so writesFor applies it per turn.
  p.drive = t.drive;
  p.driveRoot = t.driveRoot;
  p.driveRoots = t.driveRoots;
  entryId(p, t.fade, t.fadeText, t.fadeId, "Fade");
  year(p, t);
  text(p, t.language, t.languageText, "Taal");
  text(p, t.tempo, t.tempoText, "Tempo");
  text(p, t.genre, t.genreText, "Genre");
  entryId(p, t.voice, t.voiceText, t.voiceId, "Stem");
  if (t.score) {
    p.changes = true;
    if (!t.scoreEntry.isEmpty()) {
      // An entry that toInt16 cannot convert writes nothing and leaves unfit unset.
      if (const auto s = textnum::toInt16(t.scoreEntry)) p.values.set(QStringLiteral("Score"), *s);
    }
  }
  if (t.mood) {
    p.changes = true;
    // An index outside the mood names, such as -1 for no choice, writes nothing.
    if (t.moodIndex >= 0 && t.moodIndex < track::moodNames().size()) p.values.set(QStringLiteral("Mood"), t.moodIndex);
  }
  number(p, t.intro, t.introText, "Intro");
  number(p, t.cue, t.cueText, "Cue");
  number(p, t.outro, t.outroText, "Outtro");
  number(p, t.mix, t.mixText, "OuttroMix");
  if (t.category) {
    p.changes = true;
    const QString code = track::categoryCode(t.categoryIndex);
    if (!code.isEmpty()) p.values.set(QStringLiteral("Type"), code);
  }
  return p;
}

std::optional<QString> onDrive(const QString& stored, const QStringList& roots, const QString& chosenRoot) {
  // Only an absolute stored path moves, and only to a non-empty chosen root.
  if (stored.isEmpty() || chosenRoot.isEmpty() || !stored.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QString cleaned = QDir::cleanPath(stored);
  // A path that climbs above the file system's top keeps its ".." when cleaned.
  if (cleaned.split(QLatin1Char('/')).contains(QStringLiteral(".."))) return std::nullopt;
  QString volume;
  for (const QString& r : roots) {
    const QString root = QDir::cleanPath(r);
    if (root == QLatin1String("/") || !root.startsWith(QLatin1Char('/'))) continue;
    // The longest matching root wins: with roots /Volumes and /Volumes/Music, /Volumes/Music/a.mp3
    // takes /Volumes/Music.
    if (fileutil::isWithin(root, cleaned) && root.size() > volume.size()) volume = root;
  }
  if (volume.isEmpty()) return std::nullopt;
  const QString rest = cleaned.mid(volume.size());  // empty, or from its '/' on
  const QString target = QDir::cleanPath(chosenRoot);
  if (rest.isEmpty()) return target;
  // With volume /Volumes/Music and chosen /Volumes/Backup, /Volumes/Music/pop/a.mp3 gives
  // /Volumes/Backup/pop/a.mp3; a chosen "/" gives /pop/a.mp3 with no doubled slash.
  return target == QLatin1String("/") ? rest : target + rest;
}

TurnWrites writesFor(const Plan& p, const QVariant& storedPath) {
  TurnWrites w{p.values, p.unfit};
  if (!p.drive) return w;
  const QString path = storedPath.isNull() ? QString() : storedPath.toString();
  // A null or empty stored path leaves the path column alone and the turn fit.
  if (path.isEmpty()) return w;
  if (const auto moved = onDrive(path, p.driveRoots, p.driveRoot)) {
    w.values.set(QStringLiteral("path"), *moved);
  } else {
    // The track keeps its old path.
    w.unfit = true;
  }
  return w;
}

}  // namespace batch
