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
  if (target.isNew) {
    // Number and row in one transaction, so that no other writer takes the number in between.
    tracks.transaction([&] {
      fill.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
      id = tracks.insert(kAudio, fill);
    });
  } else {
    const Row before = storedRow(tracks, id);
    tracks.update(kAudio, QStringLiteral("id"), id, changedColumns(fill, before));
  }
  const Row stored = storedRow(tracks, id);
  if (hooks.stored) hooks.stored(id, stored);

  // After the store each step stands on its own: the journal row first, then
  // the export line of a new track (only a stored track gets one), so that a
  // failing export log never costs the journal row, nor the other way round.
  QStringList failures;
  auto step = [&failures](const std::function<void()>& work) {
    try {
      work();
    } catch (const DbError& e) {
      failures << e.message();
    } catch (const std::exception& e) {
      failures << QString::fromStdString(e.what());
    }
  };
  if (env.journal && env.journal->isOpen())
    step([&] {
      syncjournal::append(*env.journal, actionFor(target, v.path), syncjournal::editorRow(stored, trackIdBox));
    });
  if (target.isNew && env.exportNewTracks) step([&] { exportlog::writeTrack(stored, env.extendedExport); });
  return failures;
}

}  // namespace tracksave
