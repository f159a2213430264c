#include "editor/SoundFileChoice.h"

#include "data/ReferenceNames.h"
#include "core/OwnConnections.h"
#include "editor/PreviewPanel.h"
#include "widgets/Messages.h"
#include "sound/AudioInfo.h"
#include "widgets/LookupCombo.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <limits>

namespace filechoice {

QString question(const QString& artist, const QString& title, qint64 year, const QString& genre) {
  return QStringList{QStringLiteral("Gevonden gegevens : "),
                     QStringLiteral("Artiest :") + artist,
                     QStringLiteral("Titel : ") + title,
                     QStringLiteral("Jaartal : ") + (year == 0 ? QString() : QString::number(year)),
                     QStringLiteral("Genre : ") + genre,
                     QStringLiteral("Mogen deze gegevens in de database ingevuld worden ?")}
      .join(QLatin1Char('\n'));
}

SoundFileChoice::SoundFileChoice(const EditorControls& ui, PreviewPanel& preview, const Database& reference,
                                 Hooks hooks)
    : ui_(ui), preview_(preview), reference_(reference), hooks_(std::move(hooks)) {}

void SoundFileChoice::choose(bool readTags) {
  sound::Player& player = preview_.player();
  player.stop();
  const QFileInfo current(ui_.txtPath->text());
  const QString startFolder = current.dir().exists() && !ui_.txtPath->text().isEmpty() ? current.absolutePath() : QString();
  const auto chosen = msg::openFile(QStringLiteral("Bestand openen"), startFolder,
                                    QStringLiteral("Geluidsbestanden (*.MP3 *.MP2 *.WAV)"));
  if (!chosen) return;
  // The name exactly as chosen: blanks at either end are part of it.
  if (!preview_.load(*chosen)) {
    msg::box(QStringLiteral("Het bestand kan niet als geluidsbestand gelezen worden"), msg::Icon::Exclamation,
             msg::Buttons::Ok, QStringLiteral("Bestand openen"));
    return;
  }
  hooks_.fileChosen(*chosen, player.length());
  if (!readTags) return;

  sound::AudioInfo info;
  info.load(player.fileName());
  if (info.artist().isEmpty()) return;
  // A year the track row cannot hold ends the reading before the question.
  if (info.year() > static_cast<quint32>(std::numeric_limits<qint16>::max())) return;
  const QString text = question(info.artist(), info.title(), info.year(), info.genre());
  if (msg::box(text, msg::Icon::Question, msg::Buttons::YesNo, QStringLiteral("Trackgegevens")) != msg::Answer::Yes)
    return;
  fillFromTags(info);
}

void SoundFileChoice::fillFromTags(const sound::AudioInfo& info) {
  const QString performer = info.artist().toUpper();
  addUnlessListed(refnames::List::Performers, performer);
  ui_.dbcUitvoerders->setText(performer);
  ui_.txtTitel->setText(info.title().toUpper());
  // A tag without a year leaves the year shown as it was.
  if (info.year() != 0) ui_.txtJaar->setText(QString::number(info.year()));
  // A genre without a name adds nothing and leaves the track's genre as it was.
  const QString genre = info.genre();
  if (genre.isEmpty()) return;
  addUnlessListed(refnames::List::Genres, genre);
  ui_.cobGenre->setText(genre);
}

void SoundFileChoice::addUnlessListed(refnames::List list, const QString& name) {
  // Only a name the list lacks needs a connection that writes: one that could
  // only read is opened again first, taking over the side files another
  // program left; where it still cannot write, the refusal of the moment
  // ends the fill here, nothing stored.
  if (!refnames::isListed(reference_, list, name)) {
    ownconnections::forWriting(reference_);
    refnames::addUnlessListed(reference_, list, name);
  }
  hooks_.listChanged(refnames::tableOf(list));
}

}  // namespace filechoice
