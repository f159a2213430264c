/*
 * Builds the track row and journal row for one imported work row. trackRow writes columns in a
 * fixed order from tables of track/work column pairs, then hands lengths and cue points, and
 * usage, category and scheduling, to helpers that choose old or new format from the pass profile.
 * copy skips a column the work row lacks. The column lists are function-local statics built on
 * first use.
 */
#include "catalogimport/ImportRowFill.h"

#include "data/TrackRules.h"

#include <cmath>

namespace importrun {
namespace {

// The capitalised names are track and journal columns; the lower-case kWorkType and kWorkYear are
// the work row's.
const QString kJaartal = QStringLiteral("Jaartal");
const QString kType = QStringLiteral("Type");
const QString kImport = QStringLiteral("import");
const QString kWorkType = QStringLiteral("type");
const QString kWorkYear = QStringLiteral("jaartal");

// Both bounds are inclusive: numbered("M", 1, 12) gives M1 to M12, and from greater than to gives
// an empty list.
QStringList numbered(const QString& prefix, int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
  return out;
}

const QStringList& monthsDayPartsHours() {
  // Seventeen columns, M1 to M12 then VM, NM, AV, NA and Uren, copied in both formats.
  static const QStringList cols = numbered(QStringLiteral("M"), 1, 12) + QStringList{"VM", "NM", "AV", "NA", "Uren"};
  return cols;
}

const QStringList& weekdaysOpenerAfterPromo() {
  static const QStringList cols{"MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "Opener", "AfterPromo"};
  return cols;
}

// The columns only the new format brings, after the scheduling columns.
const QStringList& carriedColumns() {
  // Thirteen columns: Original, Comment, Stem, Field1 to Field5, Fade, BPM, Score, Mood and MPM.
  static const QStringList cols =
      QStringList{"Original", "Comment", "Stem"} + numbered(QStringLiteral("Field"), 1, 5) +
      QStringList{"Fade", "BPM", "Score", "Mood", "MPM"};
  return cols;
}

// Copies a work column into the track row; a column the work row lacks stays unwritten.
void copy(Row& track, const QString& to, const Row& work, const QString& from) {
  // A column the work row holds is never invalid (Null is a null value): one look-up.
  const QVariant v = work.value(from);
  if (v.isValid()) track.set(to, v);
}
void copy(Row& track, const Row& work, const QString& column) { copy(track, column, work, column); }

// Track column and work column, in the order they are written.
using ColumnPairs = QList<std::pair<QString, QString>>;

void copyAll(Row& track, const Row& work, const ColumnPairs& pairs) {
  for (const auto& [to, from] : pairs) copy(track, to, work, from);
}

void lengthsAndCuePoints(const Row& work, Row& track, ColumnStep step) {
  // The old catalogue has no cue point of its own: the intro stands for it.
  static const ColumnPairs kOld{{"LengteMin", "lengtemin"}, {"LengteSec", "lengtesec"}, {"Intro", "intro"},
                                {"Cue", "intro"},           {"Outtro", "outtro"},       {"OuttroMix", "outtromix"}};
  static const ColumnPairs kNew{{"LengteMin", "lengtemin"}, {"LengteSec", "lengtesec"}, {"Intro", "intro"},
                                {"Cue", "cue"},             {"Outtro", "outtro"},       {"OuttroMix", "outtromix"},
                                {"StartPos", "StartPos"},   {"StopPos", "StopPos"},     {"StartRef", "StartRef"},
                                {"StopRef", "StopRef"}};
  // The old table writes 6 columns and the new one 10, the last four being start and stop
  // positions and references.
  copyAll(track, work, step == ColumnStep::OldFormat ? kOld : kNew);
}

void usageCategoryScheduling(const Row& work, Row& track, const PassProfile& p, int importType) {
  const bool old = p.columns == ColumnStep::OldFormat;
  static const QStringList kUsage{"Nonstop", "Live"};
  for (const QString& c : kUsage) {
    // In the old format, Nonstop and Live are set to yes whatever the work row holds.
    if (old) track.set(c, yesNo(true));
    else copy(track, work, c);
  }
  // cobType 1 to 3 becomes code index 0 to 2. An empty code, or a profile that does not apply the
  // choice, falls back to the work row's type column.
  const QString imposed = p.importTypeApplies ? track::categoryCode(importType - 1) : QString();
  if (!imposed.isEmpty()) track.set(kType, imposed);
  else copy(track, kType, work, kWorkType);
  for (const QString& c : monthsDayPartsHours()) copy(track, work, c);
  for (const QString& c : weekdaysOpenerAfterPromo()) {
    if (old) track.set(c, yesNo(true));
    else copy(track, work, c);
  }
  // The carried columns come last and only in the new format, so the old format leaves them at the
  // table's defaults.
  if (!old)
    for (const QString& c : carriedColumns()) copy(track, work, c);
}

}  // namespace

// The array is static, so the pointer stays valid for the program's life; read it only below
// kReferenceColumnCount. Each pair is the work column, then the track column.
const ReferenceColumn* referenceColumns() {
  static const ReferenceColumn cols[kReferenceColumnCount] = {
      {"taal", "Taal"}, {"tempo", "Tempo"}, {"genre", "Genre"}};
  return cols;
}

std::optional<int> catalogueYearCategory(const QVariant& jaartal) {
  if (!jaartal.isValid() || jaartal.isNull()) return std::nullopt;
  bool ok = false;
  const double year = jaartal.toString().trimmed().toDouble(&ok);
  // Rejects text that is not a number, infinities, and magnitudes above 1e15, so llround cannot
  // overflow.
  if (!ok || !std::isfinite(year) || std::fabs(year) > 1e15) return std::nullopt;
  // llround rounds halves away from zero: "1987.5" gives 1988.
  return track::yearCategory(std::llround(year));
}

Row trackRow(const Row& work, const PassProfile& p, const QString& targetPath, int importType,
             const QString& importStamp) {
  static const ColumnPairs kIdentity{{"cdrom", "cdrom"}, {"Artiest", "artiest"}, {"Titel", "titel"},
                                     {"Componist", "componist"}};
  // Built once in taal, tempo, genre order, from the same table that names the look-ups.
  static const ColumnPairs kReferences = [] {
    ColumnPairs out;
    for (int i = 0; i < kReferenceColumnCount; ++i)
      out.append({QString::fromLatin1(referenceColumns()[i].trackColumn),
                  QString::fromLatin1(referenceColumns()[i].workColumn)});
    return out;
  }();
  static const QString kPath = QStringLiteral("path");
  static const QString kJaarcat = QStringLiteral("Jaarcat");
  Row track;
  track.reserve(80);
  copyAll(track, work, kIdentity);
  track.set(kPath, targetPath);
  const QVariant year = work.value(kWorkYear);
  // Jaartal is copied as it stands, even when it is not a number; Jaarcat is written only when the
  // year parses.
  if (year.isValid()) track.set(kJaartal, year);
  if (const std::optional<int> category = catalogueYearCategory(year)) track.set(kJaarcat, *category);
  copyAll(track, work, kReferences);
  lengthsAndCuePoints(work, track, p.columns);
  usageCategoryScheduling(work, track, p, importType);
  // The import stamp is the last column written, whatever the format.
  track.set(kImport, importStamp);
  return track;
}

// Only columns the profile takes from the work row, or the clock, are set; a TrackRow source
// leaves the column out. Example: the oldTracks profile gives Jaartal (when the work row has it)
// and import, but no Type.
Row journalOwnColumns(const Row& work, const PassProfile& p, const QString& journalStamp) {
  Row own;
  const auto fromWork = [&](const QString& column, JournalFrom from, const QString& workColumn) {
    if (from != JournalFrom::WorkRow) return;
    const QVariant v = work.value(workColumn);
    if (v.isValid()) own.set(column, v);
  };
  fromWork(kJaartal, p.journalYear, kWorkYear);
  fromWork(kType, p.journalType, kWorkType);
  if (p.journalImport == JournalClock::OwnReading) own.set(kImport, journalStamp);
  return own;
}

// Example: work row "Abba" and "Waterloo" with reason "ontbreekt" gives "Abba - Waterloo:
// ontbreekt".
QString problemLine(const Row& work, const QString& reason) {
  return work.text(QStringLiteral("artiest")) + QStringLiteral(" - ") + work.text(QStringLiteral("titel")) +
         QStringLiteral(": ") + reason;
}

}  // namespace importrun
