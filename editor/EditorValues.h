#pragma once
// What the track editor's controls hold, as plain values: the show puts a
// track into it, the window copies it to and from its controls, and the checks
// and the fill of the track row read it. Defaults are the window's design
// values for a blank track.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

struct EditorValues {
  // Tab "Algemeen"
  QString trackId;              // txtTrackID
  int typeIndex = -1;           // cobType: 0 Hits, 1 Classics, 2 Bewaartracks
  QString artiest;              // dbcUitvoerders
  QString artiest2;             // cobArtiest2
  QString titel;                // txtTitel
  QString jaar;                 // txtJaar
  int moodIndex = -1;           // cobStemming
  QString score;                // cobScore (its text)
  QString taal, genre, tempo;   // cobTaal, cobGenre, cobTempo
  QString stemName;             // cobStem (shown name)
  QString stemId = QStringLiteral("0");  // lblStemVar: id of the voice, "0" for none
  QString comment;              // txtComment

  // Group "Bestand & Tijden"
  QString path;                 // txtPath
  QString lengteMin, lengteSec; // txtMin, txtSec
  qint64 lengthMs = 0;          // the length panels and the slider's range
  qint32 autoStart = 0, intro = 0, cue = 0, outtro = 0, mix = 0, startRef = 0, stopRef = 0;
  QString bpm = QStringLiteral("0");  // ledBPM

  // Tab "Automatisatie"
  std::array<bool, 12> months{true, true, true, true, true, true, true, true, true, true, true, true};
  std::array<bool, 7> days{true, true, true, true, true, true, true};  // MA .. ZO
  std::array<bool, 4> dayParts{true, true, true, true};                // VM, NM, AV, NA
  QString uren = QStringLiteral("72");
  bool nonstop = false, live = false, opener = false, afterPromo = false;
  std::optional<qint64> fadeId;  // the fade-out type chosen or shown; none on a blank track
  QString fadeText;              // cobFade: its name, empty when Fades lacks the id
  QString rdsTekst, webTekst;
  bool webRequest = false;
  QString requestTime = QStringLiteral("0");

  // Tab "Statistieken" (shown only)
  QString importDate, playCount, lastPlayed;

  // Tab "SABAM/BUMA"
  QString titelBuma, uitvoeringBuma, deelBuma, isrcBuma, artiest1Buma, artiest2Buma;
  QString componist, comp2Buma, arrangeurBuma, dirigentBuma, orkestBuma;
  QString catMuziekBuma;
  QString label, catNr, titelDrager, trackNr;
  int hoedIndex = -1;           // cobHoed

  // Stored values the controls cannot show: a mood, score or capacity outside
  // its list (shown as nothing chosen) and a cue point that is no whole 32-bit
  // number (shown as the nearest such number). The fill writes each back as it was stored
  // while its control still shows what the show gave it; the window drops an
  // entry as soon as the user changes that control.
  struct Kept {
    std::optional<QVariant> mood, score, hoed;
    std::optional<QVariant> autoStart, intro, cue, outtro, mix, startRef, stopRef;
  } kept;
};

// The cue-point boxes take 0 to 999999 milliseconds from the user; a stored
// point outside that range shows as it is stored (marked as out of range), so
// that TEST plays what a save keeps. Only a point beyond 32 bits shows as the
// nearest end.
constexpr qint32 kCueMax = 999999;
qint32 cueShown(qint64 stored);

// A blank new track: the design values plus music category "M".
EditorValues blankTrack();
