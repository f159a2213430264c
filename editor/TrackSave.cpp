#include "editor/TrackSave.h"

#include "data/ExportLog.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "data/TrackNumbering.h"
#include "editor/TrackFill.h"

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

}  // namespace

int actionFor(const Target& t, const QString& pathBox) {
  if (t.isNew) return syncjournal::Added;
  return pathBox == t.loadedPath ? syncjournal::Changed : syncjournal::ChangedPath;
}

Row changedColumns(const Row& fill, const Row& stored) {
  Row out;
  for (int i = 0; i < fill.size(); ++i) {
    const QString& c = fill.columns()[i];
    if (!stored.contains(c) || !sameValue(fill.at(i), stored.value(c))) out.set(c, fill.at(i));
  }
  return out;
}

QStringList save(const Environment& env, const EditorValues& v, const Target& target, const Hooks& hooks) {
  const Database& tracks = *env.tracks;
  Row fill = trackfill::fillTrackRow(v);

  QString trackIdBox = v.trackId;
  if (trackIdBox.isEmpty()) {
    trackIdBox = tagcode::giveTagCode(env.tagBase(), v.artiest);
    fill.set(QStringLiteral("TrackID"), trackIdBox);
    if (hooks.tagCodeGiven) hooks.tagCodeGiven(trackIdBox);
  }

  qint64 id = target.id;
  Row stored;
  outbox::Outbox& box = *env.outbox;
  // The row, its number and what must follow it in one transaction: no other
  // writer takes the number in between, and a stored track always has them.
  tracks.transaction([&] {
    if (target.isNew) {
      fill.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
      id = tracks.insert(kAudio, fill);
    } else {
      tracks.update(kAudio, QStringLiteral("id"), id, changedColumns(fill, storedRow(tracks, id)));
    }
    stored = storedRow(tracks, id);
    QStringList line;
    if (target.isNew && box.exportsNewTracks()) line = exportlog::fieldsOf(stored, box.extendedLines());
    box.record(actionFor(target, v.path), syncjournal::editorRow(stored, trackIdBox), line);
  });
  if (hooks.stored) hooks.stored(id, stored);
  const QString held = outbox::heldBackText(box.deliver());
  return held.isEmpty() ? QStringList{} : QStringList{held};
}

}  // namespace tracksave
