/*
 * Builds the track row a save stores from the editor's values, each column converted to its type.
 * Names and titles are upper-cased, and some texts go through the dash rule. Stored values the
 * controls cannot show go back unchanged while the user leaves their control alone. The first
 * value that does not convert throws FillError, naming the typed text and the column. The save
 * compares this row with the stored row and with the row of the last show, so a column left out
 * here is not written.
 */
#include "editor/TrackFill.h"

#include "data/TrackRules.h"
#include "editor/TextNumbers.h"

namespace trackfill {
namespace {

// A text the database must store as text, never as Null.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Unwraps a conversion, or throws at the first value that does not fit, with the typed text in the
// message.
template <class T>
T need(const std::optional<T>& value, const char* column, const QString& typed) {
  if (!value)
    throw FillError(QStringLiteral("De waarde \"%1\" past niet in kolom %2.").arg(typed, QLatin1String(column)));
  return *value;
}

}  // namespace

QString dashed(const QString& s) { return s.isEmpty() ? QStringLiteral("-") : s; }

Row fillTrackRow(const EditorValues& v) {
  Row r;
  // A type index with no category code leaves the Type column out of the row.
  const QString type = track::categoryCode(v.typeIndex);
  if (!type.isEmpty()) r.set("Type", type);
  r.set("Artiest", text(v.artiest.toUpper()));
  r.set("Titel", text(v.titel.toUpper()));
  const qint32 year = need(textnum::toInt32(v.jaar), "Jaartal", v.jaar);
  r.set("Jaartal", year);
  // An empty box leaves TrackID out, so the save can give a code; a filled box is stored trimmed,
  // so " AB1 " is stored as "AB1".
  if (!v.trackId.isEmpty()) r.set("TrackID", text(v.trackId.trimmed()));
  // Jaarcat is written only when the year has a category, and always in the same row as its year.
  if (auto cat = track::yearCategory(year)) r.set("Jaarcat", *cat);
  // A stored value the list cannot show goes back as it was while nothing else is chosen.
  const EditorValues::Kept& kept = v.kept;
  // A negative index means nothing is chosen in the list, so a kept stored mood goes back; any
  // choice writes its index.
  r.set("Mood", kept.mood && v.moodIndex < 0 ? *kept.mood : QVariant(v.moodIndex));
  if (kept.score && v.score.isEmpty()) r.set("Score", *kept.score);
  else r.set("Score", v.score.isEmpty() ? qint16(0) : need(textnum::toInt16(v.score), "Score", v.score));
  r.set("Taal", text(v.taal));
  r.set("Genre", text(v.genre));
  r.set("Tempo", text(v.tempo));
  bool stemOk = false;
  // The trimmed text must be a whole number: "12 " gives 12, while an empty box throws.
  const qint64 stem = v.stemId.trimmed().toLongLong(&stemOk);
  if (!stemOk) throw FillError(QStringLiteral("De waarde \"%1\" past niet in kolom Stem.").arg(v.stemId));
  r.set("Stem", stem);
  r.set("Comment", dashed(v.comment));
  r.set("path", text(v.path));
  r.set("LengteMin", need(textnum::toInt16(v.lengteMin), "LengteMin", v.lengteMin));
  r.set("LengteSec", need(textnum::toInt16(v.lengteSec), "LengteSec", v.lengteSec));
  // A cue point its box cannot show goes back as it was while the box shows its nearest value.
  auto cue = [](const std::optional<QVariant>& stored, qint32 shown) {
    // The stored value goes back only while the box still shows that value's nearest shown value;
    // once the user moves the box, the shown value is written.
    return stored && shown == cueShown(stored->toLongLong()) ? *stored : QVariant(shown);
  };
  r.set("Intro", cue(kept.intro, v.intro));
  r.set("Cue", cue(kept.cue, v.cue));
  r.set("Outtro", cue(kept.outtro, v.outtro));
  r.set("OuttroMix", cue(kept.mix, v.mix));
  r.set("StartPos", cue(kept.autoStart, v.autoStart));
  r.set("StartRef", cue(kept.startRef, v.startRef));
  r.set("StopRef", cue(kept.stopRef, v.stopRef));
  r.set("BPM", need(textnum::toSingle(v.bpm), "BPM", v.bpm));
  // The twelve month flags go to M1 through M12, with month index 0 in M1.
  for (int m = 0; m < 12; ++m) r.set(QStringLiteral("M%1").arg(m + 1), yesNo(v.months[m]));
  static const char* const dayCols[] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};
  for (int d = 0; d < 7; ++d) r.set(QLatin1String(dayCols[d]), yesNo(v.days[d]));
  static const char* const partCols[] = {"VM", "NM", "AV", "NA"};
  for (int p = 0; p < 4; ++p) r.set(QLatin1String(partCols[p]), yesNo(v.dayParts[p]));
  r.set("Uren", need(textnum::toInt16(v.uren), "Uren", v.uren));
  r.set("Nonstop", yesNo(v.nonstop));
  r.set("Live", yesNo(v.live));
  r.set("Opener", yesNo(v.opener));
  r.set("AfterPromo", yesNo(v.afterPromo));
  // A blank track with no fade-out type chosen stores 0; a shown id stays as it was.
  r.set("Fade", v.fadeId.value_or(0));
  r.set("Componist", dashed(v.componist));
  r.set("hoedanigheidSABUMA", kept.hoed && v.hoedIndex < 0 ? *kept.hoed : QVariant(v.hoedIndex));
  r.set("LabelSABUMA", dashed(v.label));
  r.set("CatNummerSABUMA", dashed(v.catNr));
  r.set("TrackNrSABUMA", dashed(v.trackNr));
  const std::pair<const char*, const QString*> whenFilled[] = {
      {"TitelSABUMA", &v.titelBuma},         {"UitvoeringSABUMA", &v.uitvoeringBuma},
      {"DeelSABUMA", &v.deelBuma},           {"ISRC-SABUMA", &v.isrcBuma},
      {"Artiest1SABUMA", &v.artiest1Buma},   {"Artiest2SABUMA", &v.artiest2Buma},
      {"Componist2SABUMA", &v.comp2Buma},    {"ArrangeurSABUMA", &v.arrangeurBuma},
      {"DirigentSABUMA", &v.dirigentBuma},   {"OrkestSABUMA", &v.orkestBuma},
      {"CategorieMuziekSABUMA", &v.catMuziekBuma}, {"TitelDragerSABUMA", &v.titelDrager},
      {"Artiest2", &v.artiest2},             {"RDS-Text", &v.rdsTekst},
      {"WEB-Text", &v.webTekst},             {"WEBmaxReq", &v.requestTime},
  };
  // A cleared box leaves its column out, so the save keeps the stored text rather than blanking
  // it.
  for (const auto& [column, value] : whenFilled)
    if (!value->isEmpty()) r.set(QLatin1String(column), *value);
  r.set("WEBrequestable", yesNo(v.webRequest));
  return r;
}

}  // namespace trackfill
