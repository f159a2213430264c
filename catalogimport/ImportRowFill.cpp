#include "catalogimport/ImportRowFill.h"

#include "data/SyncJournal.h"
#include "data/TrackRules.h"

#include <cmath>

namespace importrun {
namespace {

const QString kJaartal = QStringLiteral("Jaartal");
const QString kType = QStringLiteral("Type");
const QString kImport = QStringLiteral("import");

QStringList numbered(const QString& prefix, int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
  return out;
}

const QStringList& monthsDayPartsHours() {
  static const QStringList cols = numbered(QStringLiteral("M"), 1, 12) + QStringList{"VM", "NM", "AV", "NA", "Uren"};
  return cols;
}

const QStringList& weekdaysOpenerAfterPromo() {
  static const QStringList cols{"MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "Opener", "AfterPromo"};
  return cols;
}

// The columns only the new format brings, after the scheduling columns.
const QStringList& carriedColumns() {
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

void lengthsAndCuePoints(const Row& work, Row& track, ColumnStep step) {
  copy(track, QStringLiteral("LengteMin"), work, QStringLiteral("lengtemin"));
  copy(track, QStringLiteral("LengteSec"), work, QStringLiteral("lengtesec"));
  copy(track, QStringLiteral("Intro"), work, QStringLiteral("intro"));
  // The old catalogue has no cue point of its own: the intro stands for it.
  copy(track, QStringLiteral("Cue"), work, step == ColumnStep::OldFormat ? QStringLiteral("intro") : QStringLiteral("cue"));
  copy(track, QStringLiteral("Outtro"), work, QStringLiteral("outtro"));
  copy(track, QStringLiteral("OuttroMix"), work, QStringLiteral("outtromix"));
  if (step == ColumnStep::NewFormat)
    for (const char* c : {"StartPos", "StopPos", "StartRef", "StopRef"}) copy(track, work, QString::fromLatin1(c));
}

void usageCategoryScheduling(const Row& work, Row& track, const PassProfile& p, int importType) {
  const bool old = p.columns == ColumnStep::OldFormat;
  for (const char* c : {"Nonstop", "Live"}) {
    if (old) track.set(QString::fromLatin1(c), yesNo(true));
    else copy(track, work, QString::fromLatin1(c));
  }
  const QString imposed = p.importTypeApplies ? track::categoryCode(importType - 1) : QString();
  if (!imposed.isEmpty()) track.set(kType, imposed);
  else copy(track, kType, work, QStringLiteral("type"));
  for (const QString& c : monthsDayPartsHours()) copy(track, work, c);
  for (const QString& c : weekdaysOpenerAfterPromo()) {
    if (old) track.set(c, yesNo(true));
    else copy(track, work, c);
  }
  if (!old)
    for (const QString& c : carriedColumns()) copy(track, work, c);
}

}  // namespace

const ReferenceColumn* referenceColumns() {
  static const ReferenceColumn cols[kReferenceColumnCount] = {
      {"taal", "Taal"}, {"tempo", "Tempo"}, {"genre", "Genre"}};
  return cols;
}

std::optional<int> catalogueYearCategory(const QVariant& jaartal) {
  if (!jaartal.isValid() || jaartal.isNull()) return std::nullopt;
  bool ok = false;
  const double year = jaartal.toString().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(year) || std::fabs(year) > 1e15) return std::nullopt;
  return track::yearCategory(std::llround(year));
}

Row trackRow(const Row& work, const PassProfile& p, const QString& targetPath, int importType,
             const QDateTime& now) {
  Row track;
  copy(track, QStringLiteral("cdrom"), work, QStringLiteral("cdrom"));
  copy(track, QStringLiteral("Artiest"), work, QStringLiteral("artiest"));
  copy(track, QStringLiteral("Titel"), work, QStringLiteral("titel"));
  copy(track, QStringLiteral("Componist"), work, QStringLiteral("componist"));
  track.set(QStringLiteral("path"), targetPath);
  copy(track, kJaartal, work, QStringLiteral("jaartal"));
  if (const std::optional<int> category = catalogueYearCategory(work.value(QStringLiteral("jaartal"))))
    track.set(QStringLiteral("Jaarcat"), *category);
  for (int i = 0; i < kReferenceColumnCount; ++i)
    copy(track, QString::fromLatin1(referenceColumns()[i].trackColumn), work,
         QString::fromLatin1(referenceColumns()[i].workColumn));
  lengthsAndCuePoints(work, track, p.columns);
  usageCategoryScheduling(work, track, p, importType);
  track.set(kImport, syncjournal::storedDateTime(now));
  return track;
}

Row journalRow(const Row& given, const Row& stored, const Row& work, const PassProfile& p,
               const QDateTime& journalNow) {
  Row journal = given;
  auto take = [&](const QString& column, JournalFrom from, const QString& workColumn) {
    if (from == JournalFrom::TrackRow) journal.set(column, stored.value(column));
    else if (work.contains(workColumn)) journal.set(column, work.value(workColumn));
  };
  take(kJaartal, p.journalYear, QStringLiteral("jaartal"));
  take(kType, p.journalType, QStringLiteral("type"));
  if (p.journalImport == JournalClock::OwnReading) journal.set(kImport, syncjournal::storedDateTime(journalNow));
  return journal;
}

QString problemLine(const Row& work, const QString& reason) {
  return work.text(QStringLiteral("artiest")) + QStringLiteral(" - ") + work.text(QStringLiteral("titel")) +
         QStringLiteral(": ") + reason;
}

}  // namespace importrun
