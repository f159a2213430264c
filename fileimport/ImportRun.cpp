#include "fileimport/ImportRun.h"

#include "app/ExportLog.h"
#include "data/NewTrack.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TagCode.h"
#include "fileimport/FileValues.h"
#include "fileimport/ImportedTrack.h"
#include "platform/FileCopy.h"
#include "platform/DurableAtEnd.h"
#include "platform/FileDelete.h"
#include "platform/Messages.h"
#include "platform/Settings.h"
#include "platform/sound/AudioInfo.h"

#include <QDateTime>
#include <optional>
#include <utility>

namespace audioimport {
namespace {

const QString kTitle = QStringLiteral("Importeren van geluidsbestanden");

// A step whose failure leaves only itself out: the run goes on without a message.
template <class Work>
bool quietly(Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

ImportRun::ImportRun(RunSettings settings, QStringList files, RunDatabases db, ExportChoice exports)
    : s_(std::move(settings)), files_(std::move(files)), db_(db), exports_(exports) {}

bool ImportRun::run(const RunDisplay& d) {
  stopRequested_ = false;
  imported_ = notImported_ = 0;
  copied_.clear();
  // Every file commits on its own; the disk holds them all once, before any
  // source file is deleted.
  DurableAtEnd durable{db_.tracks, db_.reference, db_.tagBase, db_.journal};
  bool stopped = false;
  for (int i = 0; i < files_.size(); ++i) {
    if ((stopped = stopRequested_)) break;  // before a file's turn, never within one
    bool yielded = false;
    FileResult r = FileResult::NotImported;
    try {
      r = importFile(i, d, yielded);
    } catch (const std::exception&) {
      r = FileResult::NotImported;
    }
    if (r == FileResult::Imported) ++imported_;
    if (r == FileResult::NotImported) ++notImported_;
    if (d.fileCounted) d.fileCounted();
    if (!yielded && d.yield) d.yield();
  }
  durable.flush();
  if (stopped) return false;
  end(d);
  return true;
}

bool ImportRun::isDuplicate(const QString& performer, const QString& title) const {
  // One look-up in the Artiest index; `=` compares in the columns' case-blind order.
  return db_.tracks
      ->scalar(QStringLiteral("SELECT 1 FROM Audio WHERE Artiest = ? AND Titel = ? LIMIT 1"),
               {performer, title.toUpper()})
      .isValid();
}

ImportRun::FileResult ImportRun::importFile(int index, const RunDisplay& d, bool& yielded) {
  const QString name = files_.at(index);
  const QString source = trackPath(s_.sourceFolder, name);

  sound::AudioInfo info;
  const bool tagRead =
      info.load(source, s_.method == Method::Mpeg ? sound::FileKind::Mpeg : sound::FileKind::Any);
  if (d.fileSelected) d.fileSelected(index, info);
  const FileValues v = fileValues(s_, name, tagRead ? tagOf(info) : TagValues{});

  // Every name the track stores as text stands in its list; an entry the
  // database refuses is simply missing.
  const Database& ref = *db_.reference;
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Performers, v.performer.toUpper()); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Genres, v.genre); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Languages, v.language); });
  quietly([&] { refnames::addUnlessListed(ref, refnames::List::Tempos, v.tempo); });

  bool duplicate = false;
  quietly([&] { duplicate = isDuplicate(v.performer, v.title); });
  if (duplicate &&
      msg::box(v.performer + QStringLiteral(" met ") + v.title + QStringLiteral(" Zit reeds in de database, toch importeren ?"),
               msg::Icon::Question, msg::Buttons::YesNo, QStringLiteral("Track reeds in database")) != msg::Answer::Yes)
    return FileResult::Declined;

  const QString target = trackPath(s_.destination, name);
  bool copied = false;
  if (s_.copy) {
    if (d.copying) d.copying(source, target);
    if (d.yield) d.yield();
    yielded = true;
    const filecopy::Outcome o = filecopy::copy(source, target, s_.destination);
    if (!o.ok()) return FileResult::NotImported;
    copied = o.kind == filecopy::Outcome::Kind::Copied;
  } else if (fileutil::entryAt(source) != fileutil::PathEntry::RegularFile) {
    return FileResult::NotImported;  // gone since it was listed: no track for a file that is not there
  }
  const Row written = importedTrackRow(s_, v, name, info.lengthMs(), QDateTime::currentDateTime());

  std::optional<newtrack::Stored> stored;
  try {
    const tagcode::TagCodeGiver giver(*db_.tagBase);
    stored = newtrack::store(*db_.tracks, *db_.tagBase, giver, written);
  } catch (const std::exception&) {
    return FileResult::NotImported;
  }
  if (copied) copied_ << source;

  // The export line and the journal row carry what was stored.
  Row columns = written;
  columns.set(QStringLiteral("TrackID"), QVariant());
  columns.set(QStringLiteral("tracknr"), QVariant());
  columns = newtrack::storedColumns(stored->row, columns);
  if (exports_.newTracks) {
    quietly([&] {
      QStringList fields = exportlog::fieldsOf(columns, exports_.extended);
      fields[3] = exportFolder(s_.destination);
      fields[4] = name;
      exportlog::appendLine(settings().exportFolder, fields);
    });
  }
  if (db_.journal && db_.journal->isOpen())
    quietly([&] { syncjournal::append(*db_.journal, syncjournal::Added, columns); });
  return FileResult::Imported;
}

void ImportRun::end(const RunDisplay& d) {
  if (d.finished) d.finished();
  if (notImported_ > 0)
    msg::exclamation(QStringLiteral("Aantal bestanden dat niet ge-importeerd kon worden : %1").arg(notImported_), kTitle);
  if (!s_.copy) return;
  if (!msg::askYesNo(QStringLiteral("Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?"),
                     QStringLiteral("Bestanden wissen")))
    return;
  if (!deleteSources(copied_)) {
    msg::info(QStringLiteral("Bestanden zijn Alleen-Lezen, kunnen niet automatisch gewist worden"),
              QStringLiteral("Bestanden wissen"));
    return;
  }
  msg::info(QStringLiteral("Bestanden zijn gewist"), QStringLiteral("Bestanden Wissen"));
}

bool deleteSources(const QStringList& sources) {
  for (const QString& path : sources)
    if (fileutil::deleteRegularFile(path) == fileutil::DeleteResult::Refused) return false;
  return true;
}

}  // namespace audioimport
