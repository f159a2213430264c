#include "editor/TrackSave.h"

#include "data/ExportLog.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "data/TrackNumbering.h"
#include "editor/TrackFill.h"
#include "core/WriteLocks.h"

#include <algorithm>

namespace tracksave {
namespace {

const QString kAudio = QStringLiteral("Audio");

Row storedRow(const Database& tracks, qint64 id) {
  auto row = tracks.first(Query{kAudio, QStringLiteral("id = ?"), {id}, {}});
  if (!row) throw DbError(DbErrorKind::Other, QStringLiteral("De track bestaat niet meer in de database."));
  return *row;
}

bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  bool okA = false, okB = false;
  const bool textA = a.typeId() == QMetaType::QString, textB = b.typeId() == QMetaType::QString;
  if (!textA && !textB) {
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB) return da == db;
  }
  return a.toString() == b.toString();
}

// A column's value in `row` equals `value` (a column the row lacks equals nothing).
bool holds(const Row& row, const QString& column, const QVariant& value) {
  return row.contains(column) && sameValue(row.value(column), value);
}

// Columns whose value follows from another: written with it, so that a
// stored row never pairs a year with another year's category or a file with
// another file's length.
const std::pair<const char*, const char*> kFollows[] = {
    {"Jaartal", "Jaarcat"}, {"path", "LengteMin"}, {"path", "LengteSec"},
    {"LengteMin", "LengteSec"}, {"LengteSec", "LengteMin"}};

// What a value the show worked out depends on besides its own column: a
// length measured from the file (both its columns one value), the year's
// category. Another file, length or year stored meanwhile keeps the show's
// value out.
QStringList workedOutFrom(const QString& column) {
  const auto is = [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("LengteMin")) return {QStringLiteral("path"), QStringLiteral("LengteSec")};
  if (is("LengteSec")) return {QStringLiteral("path"), QStringLiteral("LengteMin")};
  if (is("Jaarcat")) return {QStringLiteral("Jaartal")};
  return {};
}

}  // namespace

int actionFor(const Target& t, const QString& pathBox) {
  if (t.isNew) return syncjournal::Added;
  return pathBox == t.loadedPath ? syncjournal::Changed : syncjournal::ChangedPath;
}

AsShown asShown(const Row& stored, const EditorValues& shownValues) {
  AsShown shown;
  shown.row = stored;
  shown.trackIdBox = shownValues.trackId;
  try {
    shown.fill = trackfill::fillTrackRow(shownValues);
  } catch (const trackfill::FillError&) {
    // A stored value the controls cannot give back (a year that is no number):
    // every column the save's row gives otherwise than the stored row counts as the user's.
    return shown;
  }
  for (int i = 0; i < shown.fill->size(); ++i)
    if (!holds(stored, shown.fill->columns()[i], shown.fill->at(i))) shown.showChanged << shown.fill->columns()[i];
  return shown;
}

Row columnsToWrite(const Row& fill, const AsShown& shown, const Row& now) {
  const Row& reference = shown.fill ? *shown.fill : shown.row;
  const auto asRead = [&](const QString& c) { return shown.row.contains(c) && holds(now, c, shown.row.value(c)); };
  Row out;
  for (int i = 0; i < fill.size(); ++i) {
    const QString& c = fill.columns()[i];
    const bool byUser = !holds(reference, c, fill.at(i));
    const QStringList from = workedOutFrom(c);
    const bool byShowOnly = shown.showChanged.contains(c, Qt::CaseInsensitive) && asRead(c) &&
                            std::all_of(from.begin(), from.end(), asRead);
    if (byUser || byShowOnly) out.set(c, fill.at(i));
  }
  for (const auto& [column, follower] : kFollows) {
    const QString f = QLatin1String(follower);
    if (out.contains(QLatin1String(column)) && fill.contains(f) && !out.contains(f)) out.set(f, fill.value(f));
  }
  return out;
}

QStringList save(const Environment& env, const EditorValues& v, const Target& target, const Hooks& hooks) {
  const Database& tracks = *env.tracks;
  Row fill = trackfill::fillTrackRow(v);

  QString trackIdBox = v.trackId;
  // The box's own text goes into the journal row when the user changed the box
  // (a new track's box included) or the save gave it a code; otherwise the
  // row carries the stored code, which another station may have changed.
  bool boxChanged = target.isNew || trackIdBox != target.shown.trackIdBox;
  // An empty box gets a code; the TAG database is opened before any write
  // lock is taken.
  const Database* tagBase = trackIdBox.isEmpty() ? &env.tagBase() : nullptr;

  qint64 id = target.id;
  Row stored;
  outbox::Outbox& box = *env.outbox;
  const auto storeRow = [&] {
    if (target.isNew) {
      fill.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
      id = tracks.insert(kAudio, fill);
    } else {
      // The row as it is now, read under the write lock: what changed elsewhere since the show stays.
      tracks.update(kAudio, QStringLiteral("id"), id, columnsToWrite(fill, target.shown, storedRow(tracks, id)));
    }
    stored = storedRow(tracks, id);
    QStringList line;
    if (target.isNew && box.exportsNewTracks()) line = exportlog::fieldsOf(stored, box.extendedLines());
    // The box's text only while the stored code is the box's (its blanks trimmed).
    const QString trackId = QStringLiteral("TrackID");
    const bool boxCodeStored = boxChanged && holds(stored, trackId, fill.value(trackId));
    box.record(actionFor(target, v.path),
               syncjournal::editorRow(stored, boxCodeStored ? std::optional(trackIdBox) : std::nullopt), line);
  };
  // The row, its number and what must follow it in one transaction: no other
  // writer takes the number in between, and a stored track always has them.
  // A TAG code is given in the same step, in a transaction of the TAG base
  // beside the track's, whose locks are taken by the one rule of
  // core/WriteLocks.h (no wait for one while the other is held): a track that
  // is not stored (a refused write, a failing record) takes its Tracks row
  // back with it, and the code is committed, and on disk, before its track
  // is committed and delivered. Only a failure of the track database's own
  // commit leaves a gap in the codes, never a code given twice.
  if (!tagBase) {
    tracks.transaction(storeRow);
  } else {
    writelocks::transaction({tagBase, &tracks}, [&] {
      trackIdBox = tagcode::TagCodeGiver(*tagBase).give(v.artiest);
      fill.set(QStringLiteral("TrackID"), trackIdBox);
      boxChanged = true;
      storeRow();
    });
  }
  if (tagBase && hooks.tagCodeGiven) hooks.tagCodeGiven(trackIdBox);
  if (hooks.stored) hooks.stored(id, stored);
  if (hooks.shownNow) hooks.shownNow(AsShown{stored, fill, {}, trackIdBox});
  const QString held = outbox::heldBackText(box.deliver());
  return held.isEmpty() ? QStringList{} : QStringList{held};
}

}  // namespace tracksave
