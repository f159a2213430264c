#include "editor/TrackChecks.h"

#include "data/TextNumbers.h"
#include "core/FileUtility.h"
#include "sound/SoundLength.h"

namespace trackchecks {
namespace {

const QString kMissing = QStringLiteral("Ontbrekende gegevens");
const QString kWrong = QStringLiteral("Verkeerde gegevens");

Failure missing(const char* message, const char* control) {
  return {QString::fromUtf8(message), kMissing, QString::fromLatin1(control)};
}

// A check added to the nine: its control may lie on another tab.
Failure invalid(const char* message, const char* control) {
  Failure f = missing(message, control);
  f.showTab = true;
  return f;
}

}  // namespace

void setLength(EditorValues& v, qint64 ms) {
  const sound::TimeSplit t = sound::split(ms);
  v.lengthMs = ms;
  v.lengteMin = QString::number(t.minutes);
  v.lengteSec = QString::number(t.seconds);
}

std::optional<Failure> check(EditorValues& v, const QString& measuredPath, const Measure& measure,
                             bool& measured) {
  measured = false;
  if (v.typeIndex < 0) return missing("Kies een track-categorie", "cobType");
  if (v.artiest.isEmpty()) return missing("Geef een uitvoerder in", "dbcUitvoerders");
  if (v.titel.isEmpty()) return missing("Geef een Titel in", "txtTitel");
  if (v.jaar.isEmpty()) return missing("Geef een jaartal in", "txtJaar");
  // A pasted year that is no number gets the range message too.
  const auto year = textnum::toInt32(v.jaar);
  if (!year || *year < 1800 || *year > 2100)
    return Failure{QStringLiteral("Het jaartal moet tussen 1800 en 2100 liggen"), kWrong, QStringLiteral("txtJaar")};
  if (v.taal.isEmpty()) return missing("Kies een taal", "cobTaal");
  if (v.genre.isEmpty()) return missing("Kies een Genre", "cobGenre");
  if (v.tempo.isEmpty()) return missing("Kies een tempo", "cobTempo");
  if (v.path.isEmpty()) return missing("Geen bestand geselecteerd, of bestand niet gevonden", "txtPath");

  if (v.uren.isEmpty()) v.uren = QStringLiteral("0");

  // Texts that the key filters should have kept numeric, but a paste can break.
  if (!v.score.isEmpty() && !textnum::toInt16(v.score)) return invalid("Geef een geldige score in", "cobScore");
  if (!textnum::toInt16(v.uren)) return invalid("Geef een geldig aantal uren in", "txtUren");
  if (!textnum::toSingle(v.bpm)) return invalid("Geef een geldige BPM-waarde in", "ledBPM");

  // A path typed by hand: its file gives the length, or the save stops.
  if (v.path != measuredPath) {
    if (!fileutil::fileExists(v.path))
      return invalid("Geen bestand geselecteerd, of bestand niet gevonden", "txtPath");
    const auto ms = measure(v.path);
    if (!ms) return invalid("Het bestand kan niet als geluidsbestand gelezen worden", "txtPath");
    setLength(v, *ms);
    measured = true;
  }
  if (!textnum::toInt16(v.lengteMin)) return invalid("Geef een geldige lengte in", "txtMin");
  if (!textnum::toInt16(v.lengteSec)) return invalid("Geef een geldige lengte in", "txtSec");
  return std::nullopt;
}

}  // namespace trackchecks
