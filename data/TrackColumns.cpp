/*
 * Holds the fixed column lists of a track row: one typed master list with the hour flags appended,
 * the journal names derived from it, and two hand-written name lists whose order and spelling
 * follow the full journal row and the print table. The master list is built once, on the first
 * call, and every later call returns the same vector; journalColumnNames rebuilds its list from it
 * on each call, and callers that match names across these lists, such as the journal's type
 * lookup, compare them without regard to case.
 */
#include "data/TrackColumns.h"

#include <QVector>

const QVector<TrackColumn>& trackColumns() {
  // A lambda fills the static once, at the first call; C++ makes that first initialisation run
  // only once even when threads race for it.
  static const QVector<TrackColumn> cols = [] {
    using T = ColumnType;
    QVector<TrackColumn> c = {
        {"id", T::AutoNumber},       {"tracknr", T::Long},      {"cdrom", T::Integer},
        {"cdrombackup", T::Integer}, {"Artiest", T::Text},      {"Titel", T::Text},
        {"Componist", T::Text},      {"path", T::Text},         {"Jaartal", T::Long},
        {"Jaarcat", T::Integer},     {"Taal", T::Text},         {"Tempo", T::Text},
        {"Genre", T::Text},          {"LengteMin", T::Long},    {"LengteSec", T::Long},
        {"Intro", T::Long},          {"Outtro", T::Long},       {"Cue", T::Long},
        {"OuttroMix", T::Long},      {"Type", T::Text},         {"Nonstop", T::Boolean},
        {"Live", T::Boolean},        {"Aantal_keer_gedraaid", T::Long},
        {"Laatst_gedraaid", T::Date}, {"Laatst_gepland", T::Date},
        {"M1", T::Boolean}, {"M2", T::Boolean}, {"M3", T::Boolean}, {"M4", T::Boolean},
        {"M5", T::Boolean}, {"M6", T::Boolean}, {"M7", T::Boolean}, {"M8", T::Boolean},
        {"M9", T::Boolean}, {"M10", T::Boolean}, {"M11", T::Boolean}, {"M12", T::Boolean},
        {"VM", T::Boolean}, {"NM", T::Boolean}, {"AV", T::Boolean}, {"NA", T::Boolean},
        {"Uren", T::Long},           {"Marker", T::Boolean},    {"import", T::Date},
        {"MA", T::Boolean}, {"DI", T::Boolean}, {"WO", T::Boolean}, {"DO", T::Boolean},
        {"VR", T::Boolean}, {"ZA", T::Boolean}, {"ZO", T::Boolean},
        {"Original", T::Text},       {"Comment", T::Text},      {"TrackID", T::Text},
        {"Stem", T::Long},           {"StartPos", T::Long},     {"StartRef", T::Long},
        {"StopRef", T::Long},        {"Field1", T::Text},       {"Field2", T::Text},
        {"Field3", T::Text},         {"Field4", T::Text},       {"Field5", T::Text},
        {"Fade", T::Long},           {"BPM", T::Single},        {"StopPos", T::Number},
        {"Opener", T::Boolean},      {"AfterPromo", T::Boolean}, {"Score", T::Long},
        {"Mood", T::Long},           {"MPM", T::Number},        {"hoedanigheidSABUMA", T::Integer},
        {"LabelSABUMA", T::Text},    {"CatNummerSABUMA", T::Text}, {"TrackNrSABUMA", T::Text},
        {"TitelSABUMA", T::Text},    {"UitvoeringSABUMA", T::Text}, {"DeelSABUMA", T::Text},
        {"ISRC-SABUMA", T::Text},    {"Artiest1SABUMA", T::Text}, {"Artiest2SABUMA", T::Text},
        {"Componist2SABUMA", T::Text}, {"ArrangeurSABUMA", T::Text}, {"DirigentSABUMA", T::Text},
        {"OrkestSABUMA", T::Text},   {"CategorieMuziekSABUMA", T::Text},
        {"TitelDragerSABUMA", T::Text}, {"Artiest2", T::Text},  {"RDS-Text", T::Text},
        {"WEB-Text", T::Text},       {"WEBmaxReq", T::Text},    {"WEBrequestable", T::Boolean},
        {"sounddisk", T::Text},      {"soundpath", T::Text},    {"soundfile", T::Text},
    };
    // TrackColumn keeps only a char pointer, so the generated names live in a static array that
    // outlasts the vector; a local QByteArray would leave those pointers pointing at freed bytes
    // once the lambda returns.
    static QByteArray hourNames[24];
    for (int h = 0; h < 24; ++h) {
      // Names H0 to H23, appended after the listed columns in hour order.
      hourNames[h] = QByteArray("H") + QByteArray::number(h);
      c.append({hourNames[h].constData(), T::Boolean});
    }
    return c;
  }();
  return cols;
}

// Keeps the order of trackColumns; only the exact spelling "id" is dropped, so every other column,
// the hour flags included, comes through.
QStringList journalColumnNames() {
  QStringList out;
  for (const TrackColumn& c : trackColumns()) {
    if (QLatin1String(c.name) != QLatin1String("id")) out << QString::fromLatin1(c.name);
  }
  return out;
}

// Spelled as the journal row names them, often in lower case unlike trackColumns; it stops at MPM,
// so the SABUMA, WEB, sound and hour columns are left out.
const QStringList& fullJournalColumns() {
  static const QStringList cols = {
      "tracknr", "cdrom", "cdrombackup", "artiest", "Titel", "Componist", "path", "jaartal",
      "jaarcat", "taal", "tempo", "Genre", "lengtemin", "lengtesec", "intro", "outtro", "cue",
      "outtromix", "type", "Nonstop", "Live", "aantal_keer_gedraaid", "laatst_gedraaid",
      "Laatst_gepland", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12",
      "VM", "NM", "AV", "NA", "uren", "marker", "import", "MA", "DI", "WO", "DO", "VR", "ZA", "ZO",
      "original", "comment", "trackid", "stem", "startpos", "startref", "stopref", "field1",
      "field2", "field3", "field4", "field5", "fade", "bpm", "stoppos", "opener", "afterpromo",
      "score", "mood", "MPM"};
  return cols;
}

// Its order differs from trackColumns in places: Cue before Outtro, the day flags before VM to NA,
// and StopPos after StartPos; MPM and the later columns are not carried.
const QStringList& printColumns() {
  static const QStringList cols = {
      "tracknr", "cdrom", "cdrombackup", "Artiest", "Titel", "Componist", "path", "jaartal", "Jaarcat",
      "Taal", "Tempo", "Genre", "LengteMin", "LengteSec", "Intro", "Cue", "Outtro", "OuttroMix", "Type",
      "Nonstop", "Live", "Aantal_keer_gedraaid", "Laatst_gedraaid", "laatst_gepland",
      "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12",
      "MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "VM", "NM", "AV", "NA",
      "Uren", "Marker", "Import", "Original", "Comment", "TrackID", "Stem", "StartPos", "StopPos",
      "StartRef", "StopRef", "Field1", "Field2", "Field3", "Field4", "Field5", "Fade", "BPM", "Opener",
      "AfterPromo", "Score", "Mood"};
  return cols;
}
