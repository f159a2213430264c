/*
 * Turns one stored track row into the editor's values before any control is touched, and returns
 * them with a flag that says where the shown length came from. Small helpers read each column with
 * the window's rule for Null. Where a control cannot show a stored value, such as a list position
 * the list lacks or a cue point the box would alter, that value goes into the kept fields so it
 * can be written back unchanged. The voice and fade-out names come from the reference database by
 * id. The length comes from the measure callback, and falls back to the stored minutes and
 * seconds.
 */
#include "editor/TrackShow.h"

#include "data/TextNumbers.h"
#include "data/TrackRules.h"
#include "editor/TrackChecks.h"
#include "core/DisplayText.h"

#include <algorithm>

namespace trackshow {
namespace {

bool isNull(const Row& r, const char* c) { return r.isNull(QLatin1String(c)); }

// Null gives the fallback, which is empty unless one is given; any other value goes through
// displayText, so numbers and dates show in the editor's form.
QString textOr(const Row& r, const char* c, const QString& ifNull = QString()) {
  return isNull(r, c) ? ifNull : displayText(r.value(QLatin1String(c)));
}

// A tick only for True (-1, or any non-zero number); anything else unticked.
bool tick(const Row& r, const QString& c) {
  if (r.isNull(c)) return false;
  bool ok = false;
  // Any value that converts to a number counts, so text holding "5" ticks too; text that does not
  // convert leaves ok false and stays unticked.
  const double d = r.value(c).toDouble(&ok);
  return ok && d != 0;
}

// A stored position that its list holds; anything else (Null, -1, text, out of range) selects nothing.
int position(const Row& r, const char* c, int count) {
  if (isNull(r, c)) return -1;
  bool ok = false;
  const double d = r.value(QLatin1String(c)).toDouble(&ok);
  // A fraction fails here: 2.5 becomes 2 after the cast and so differs from d, which selects
  // nothing, while 2.0 passes.
  if (!ok || d != static_cast<int>(d)) return -1;
  const int i = static_cast<int>(d);
  // With count 5 the accepted range is 0..4, so a stored 5 or -1 gives -1.
  return (i >= 0 && i < count) ? i : -1;
}

qint32 led(const Row& r, const char* c) { return isNull(r, c) ? 0 : cueShown(r.integer(QLatin1String(c))); }

// The stored value of a column whose control cannot show it, kept to be written back.
std::optional<QVariant> keptUnless(const Row& r, const char* c, bool shown) {
  // Only a non-Null value that the control cannot show is kept; Null and shown values leave
  // nothing to write back.
  if (isNull(r, c) || shown) return std::nullopt;
  return r.value(QLatin1String(c));
}

// A cue point the box shows as it is stored: a whole number of 0..999999.
bool cueFits(const Row& r, const char* c) {
  bool ok = false;
  const QVariant v = r.value(QLatin1String(c));
  const double d = v.toDouble(&ok);
  // Both equalities must hold: the value as a double must equal the integer read of the column and
  // also what cueShown makes of that integer, so any value that cueShown would change does not
  // fit.
  return ok && d == static_cast<double>(r.integer(QLatin1String(c))) && d == cueShown(r.integer(QLatin1String(c)));
}

std::optional<qint64> storedId(const Row& r, const char* c) {
  if (isNull(r, c)) return std::nullopt;
  bool ok = false;
  // A value that does not convert to an integer counts as no id, so the lookup that depends on it
  // is skipped.
  const qint64 id = r.value(QLatin1String(c)).toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

QString fadeName(const QString& desc) { return desc.isEmpty() ? QStringLiteral("---") : desc; }

QString displayDate(const QVariant& value) { return display::date(value); }

QString displayText(const QVariant& value) { return display::text(value); }

Shown valuesOf(const Row& r, const Database& reference, const Measure& measure) {
  Shown s;
  EditorValues& v = s.values;
  v = EditorValues{};
  v.catMuziekBuma.clear();
  v.trackId = textOr(r, "TrackID");
  v.typeIndex = isNull(r, "Type") ? -1 : track::categoryIndex(r.text("Type"));
  v.artiest = textOr(r, "Artiest");
  v.titel = textOr(r, "Titel");
  v.jaar = textOr(r, "Jaartal", QStringLiteral("0"));
  v.moodIndex = position(r, "Mood", track::moodNames().size());
  v.kept.mood = keptUnless(r, "Mood", v.moodIndex >= 0);
  // The list holds kMaxScore + 1 entries, so scores 0..kMaxScore show as their number; a stored
  // score above that shows empty and is kept.
  const int score = position(r, "Score", track::kMaxScore + 1);
  v.score = score < 0 ? QString() : QString::number(score);
  v.kept.score = keptUnless(r, "Score", score >= 0);
  v.taal = textOr(r, "Taal");
  v.genre = textOr(r, "Genre");
  v.tempo = textOr(r, "Tempo");

  // The voice, looked up by its id; an id that Stemmen lacks shows no voice.
  v.stemName.clear();
  // Stays "0" unless the lookup finds a row, so an unreadable or unknown id shows no voice and id
  // 0.
  v.stemId = QStringLiteral("0");
  if (auto id = storedId(r, "Stem")) {
    if (auto voice = reference.first(Query{QStringLiteral("Stemmen"), QStringLiteral("id = ?"), {*id}, {}})) {
      v.stemName = voice->text(QStringLiteral("Stem"));
      // The id shown is read back from the found row, not taken from the track.
      v.stemId = QString::number(voice->integer(QStringLiteral("id")));
    }
  }
  v.comment = textOr(r, "Comment");

  // The sound file gives the length; a file that cannot be read keeps the stored length.
  v.path = textOr(r, "path");
  if (!isNull(r, "path")) {
    if (auto ms = measure(v.path)) {
      // The measured milliseconds go through trackchecks::setLength, and the flag tells the caller
      // that the length is the file's.
      trackchecks::setLength(v, *ms);
      s.lengthFromFile = true;
    } else {
      v.lengteMin = QString::number(r.integer(QStringLiteral("LengteMin")));
      v.lengteSec = QString::number(r.integer(QStringLiteral("LengteSec")));
      // E.g. 3 minutes and 25 seconds give 3 * 60000 + 25 * 1000 = 205000 ms.
      v.lengthMs = r.integer(QStringLiteral("LengteMin")) * 60000 + r.integer(QStringLiteral("LengteSec")) * 1000;
    }
  } else {
    // With no path the length shows as zero and the measure callback is not called.
    v.lengteMin = v.lengteSec = QStringLiteral("0");
    v.lengthMs = 0;
  }

  // led shows Null as 0 and passes any other integer through cueShown; the kept fields below hold
  // each stored value this changes.
  v.intro = led(r, "Intro");
  v.cue = led(r, "Cue");
  v.outtro = led(r, "Outtro");
  v.mix = led(r, "OuttroMix");
  v.autoStart = led(r, "StartPos");
  v.startRef = led(r, "StartRef");
  v.stopRef = led(r, "StopRef");
  v.kept.intro = keptUnless(r, "Intro", cueFits(r, "Intro"));
  v.kept.cue = keptUnless(r, "Cue", cueFits(r, "Cue"));
  v.kept.outtro = keptUnless(r, "Outtro", cueFits(r, "Outtro"));
  v.kept.mix = keptUnless(r, "OuttroMix", cueFits(r, "OuttroMix"));
  v.kept.autoStart = keptUnless(r, "StartPos", cueFits(r, "StartPos"));
  v.kept.startRef = keptUnless(r, "StartRef", cueFits(r, "StartRef"));
  v.kept.stopRef = keptUnless(r, "StopRef", cueFits(r, "StopRef"));
  v.bpm = textOr(r, "BPM", QStringLiteral("0"));
  // Columns M1..M12 fill months[0..11].
  for (int m = 0; m < 12; ++m) v.months[m] = tick(r, QStringLiteral("M%1").arg(m + 1));
  static const char* const dayCols[] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};
  // The day columns fill days[0..6] in the order of dayCols.
  for (int d = 0; d < 7; ++d) v.days[d] = tick(r, QLatin1String(dayCols[d]));
  static const char* const partCols[] = {"VM", "NM", "AV", "NA"};
  for (int p = 0; p < 4; ++p) v.dayParts[p] = tick(r, QLatin1String(partCols[p]));
  v.uren = textOr(r, "Uren", QStringLiteral("0"));
  v.nonstop = tick(r, QStringLiteral("Nonstop"));
  v.live = tick(r, QStringLiteral("Live"));
  v.opener = tick(r, QStringLiteral("Opener"));
  v.afterPromo = tick(r, QStringLiteral("AfterPromo"));

  // The fade-out type: the stored id is kept even when Fades lacks it.
  v.fadeId = storedId(r, "Fade");
  v.fadeText.clear();
  if (v.fadeId) {
    if (auto fade = reference.first(Query{QStringLiteral("Fades"), QStringLiteral("id = ?"), {*v.fadeId}, {}}))
      v.fadeText = fadeName(fade->text(QStringLiteral("Desc")));
  }

  // A date goes through displayDate only when it is non-Null; Null shows empty rather than a
  // default.
  v.importDate = isNull(r, "import") ? QString() : displayDate(r.value(QStringLiteral("import")));
  v.playCount = textOr(r, "Aantal_keer_gedraaid", QStringLiteral("0"));
  v.lastPlayed = isNull(r, "Laatst_gedraaid") ? QString() : displayDate(r.value(QStringLiteral("Laatst_gedraaid")));
  v.componist = textOr(r, "Componist");
  v.hoedIndex = position(r, "hoedanigheidSABUMA", track::capacityNames().size());
  v.kept.hoed = keptUnless(r, "hoedanigheidSABUMA", v.hoedIndex >= 0);
  v.label = textOr(r, "LabelSABUMA");
  v.catNr = textOr(r, "CatNummerSABUMA");
  v.trackNr = textOr(r, "TrackNrSABUMA");
  v.artiest2 = textOr(r, "Artiest2");
  v.rdsTekst = textOr(r, "RDS-Text");
  v.webTekst = textOr(r, "WEB-Text");
  v.requestTime = textOr(r, "WEBmaxReq");
  v.webRequest = tick(r, QStringLiteral("WEBrequestable"));
  // Falls back to the title as just read, which is itself empty when Titel is Null.
  v.titelBuma = textOr(r, "TitelSABUMA", v.titel);
  v.uitvoeringBuma = textOr(r, "UitvoeringSABUMA");
  v.deelBuma = textOr(r, "DeelSABUMA");
  v.isrcBuma = textOr(r, "ISRC-SABUMA");
  v.artiest1Buma = textOr(r, "Artiest1SABUMA");
  v.artiest2Buma = textOr(r, "Artiest2SABUMA");
  v.comp2Buma = textOr(r, "Componist2SABUMA");
  v.arrangeurBuma = textOr(r, "ArrangeurSABUMA");
  v.dirigentBuma = textOr(r, "DirigentSABUMA");
  v.orkestBuma = textOr(r, "OrkestSABUMA");
  v.catMuziekBuma = textOr(r, "CategorieMuziekSABUMA");
  v.titelDrager = textOr(r, "TitelDragerSABUMA");
  return s;
}

}  // namespace trackshow
