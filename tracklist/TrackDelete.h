#pragma once
// frmLijst.Verwijder: deletes the track under the list's cursor after a
// question, with its delete row in the sync journal while the list holds the
// journal open, and then, when the user agrees, its sound file. Any failure
// ends in one error tail: the error's number, then a notice read as a file
// problem. It works on the track it is given and asks the list only to show
// its tracks again, so it runs without the list's window.
#include "data/Outbox.h"
#include "core/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace trackdelete {

// The track to delete, as the question names it: the list's current row.
struct Target {
  qint32 id = 0;  // 0: no current row, nothing happens
  QString artist;
  QString title;
};

// Numbers the error tail knows by name.
constexpr int kFileNotFound = 53;
constexpr int kAccessRefused = 75;

// Deletes the track record `id` together with its delete row, or neither
// (data/TrackDeletion.h; the outbox's journal not open: no row), and
// delivers the row. Gives the sound-file path the record held (Null when
// none); nothing when the track is not there. A row the journal cannot take
// now follows later; `late` gets the message that tells it (empty when none).
// Throws DbError.
std::optional<QVariant> deleteRecord(const Database& tracks, outbox::Outbox& box, qint32 id, const QDateTime& now,
                                     QStringList* late = nullptr);

// The number box, then the notice for that number.
void errorTail(int number);

// The whole operation, as toolbar button 2 runs it, on the track database and
// the outbox of the list: once the record is gone (or found gone),
// `showTracksAgain` has the list read its tracks again, before any message
// that follows.
void verwijder(const Target& track, const Database& tracks, outbox::Outbox& box,
               const std::function<void()>& showTracksAgain);

}  // namespace trackdelete
