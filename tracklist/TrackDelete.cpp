#include "tracklist/TrackDelete.h"

#include "data/TrackDeletion.h"
#include "widgets/ErrorReport.h"
#include "core/FileDelete.h"
#include "widgets/Messages.h"

namespace trackdelete {
namespace {

const QString kTitle = QStringLiteral("Track verwijderen");

// A failure the database engine gave no number for.
constexpr int kUnnumbered = 1;

}  // namespace

std::optional<QVariant> deleteRecord(const Database& tracks, outbox::Outbox& box, qint32 id, const QDateTime& now,
                                     QStringList* late) {
  const std::optional<Row> held = trackdeletion::remove(tracks, box, id, now);
  const QString told = outbox::heldBackText(box.deliver());
  if (late) *late = told.isEmpty() ? QStringList{} : QStringList{told};
  if (!held) return std::nullopt;
  return held->value(QStringLiteral("path"));
}

void errorTail(int number) {
  msg::box(QString::number(number), msg::Icon::None, msg::Buttons::Ok);
  msg::info(number == kFileNotFound ? QStringLiteral("Het bestand kan niet gevonden worden, of is reeds verwijderd")
                                    : QStringLiteral("Het bestand kan niet automatisch verwijderd worden"),
            QStringLiteral("Mededeling"));
}

void verwijder(const Target& track, const Database& tracks, outbox::Outbox& box,
               const std::function<void()>& showTracksAgain) {
  // The track is gone whatever its journal row does: a journal that cannot
  // take the row now gets it later, and that is told once, at the end.
  QStringList late;
  try {
    if (track.id == 0) return;
    const QString question = QStringLiteral("Wilt U ") + track.artist + QStringLiteral(" met ") + track.title +
                             QStringLiteral(" verwijderen ? ");
    if (!msg::askYesNo(question, kTitle)) return;

    const std::optional<QVariant> path = deleteRecord(tracks, box, track.id, QDateTime::currentDateTime(), &late);
    // The deleted track leaves the grid; the row that takes its place becomes current.
    showTracksAgain();
    if (!path) {  // deleted elsewhere since the list was read
      errorTail(kFileNotFound);
    } else {
      const QString file = path->isNull() ? QString() : path->toString();
      if (fileutil::entryAt(file) != fileutil::PathEntry::Nothing &&
          msg::askYesNo(QStringLiteral("Het bestand ook verwijderen ? "), kTitle)) {
        switch (fileutil::deleteRegularFile(file)) {
          case fileutil::DeleteResult::Deleted: break;
          case fileutil::DeleteResult::Missing: errorTail(kFileNotFound); break;
          case fileutil::DeleteResult::Refused: errorTail(kAccessRefused); break;
        }
      }
    }
  } catch (const DbError& e) {
    errorTail(e.engineCode() != 0 ? e.engineCode() : kUnnumbered);
  } catch (const std::exception&) {
    errorTail(kUnnumbered);
  }
  for (const QString& failure : late) reportError(failure);
}

}  // namespace trackdelete
