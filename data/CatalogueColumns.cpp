/*
 * Builds the table names, column lists and file names of the two catalogue formats, each choice
 * keyed on Format::Old versus any other value. The column lists join named columns with shared
 * numbered, day-part and weekday runs, so the catalogue's and the work lists' shared runs stay
 * alike.
 */
#include "data/CatalogueColumns.h"

namespace catalogue {
namespace {

// The prefix followed by each number from `from` to `to` inclusive: ("M", 1, 12) gives M1 through
// M12; a `from` above `to` gives an empty list.
QStringList numbered(const QString& prefix, int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
  return out;
}

const QStringList kDayParts = {"VM", "NM", "AV", "NA"};
const QStringList kWeekdays = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};

}  // namespace

QString catalogueTable(Format f) { return f == Format::Old ? QStringLiteral("Tracks") : QStringLiteral("Audio"); }

const QStringList& catalogueColumns(Format f) {
  // Both lists are built once, on the first call, and returned by reference: the old format has 15
  // named, 12 M, 4 day-part and the Uren column (32), the new one 61.
  static const QStringList oldColumns =
      QStringList{"cdrom", "artiest", "Titel", "componist", "path", "jaartal", "taal", "tempo", "Genre",
                  "lengtemin", "lengtesec", "intro", "outtro", "outtromix", "type"} +
      numbered("M", 1, 12) + kDayParts + QStringList{"Uren"};
  static const QStringList newColumns =
      QStringList{"cdrom", "artiest", "titel", "componist", "path", "jaartal", "taal", "tempo", "genre",
                  "lengtemin", "lengtesec", "intro", "outtro", "outtromix", "cue", "uren", "startpos",
                  "stoppos", "startref", "stopref", "stem", "fade", "bpm", "mpm", "score", "mood", "type",
                  "original", "Comment"} +
      numbered("field", 1, 5) + numbered("M", 1, 12) + kDayParts + kWeekdays +
      QStringList{"Nonstop", "Live", "Opener", "Afterpromo"};
  return f == Format::Old ? oldColumns : newColumns;
}

QString newTracksTable(Format f) { return catalogueTable(f); }
QString dupesTable() { return QStringLiteral("Dupes"); }

QString workFile(Format f) { return f == Format::Old ? QStringLiteral("work.mdb") : QStringLiteral("work2.mdb"); }
QString templateFile(Format f) {
  return f == Format::Old ? QStringLiteral("cleanwork.mdb") : QStringLiteral("cleanwork2.mdb");
}

// The old format ignores dupes and gives the same 32 columns, but with titel, Tempo and genre
// cased unlike the catalogue's Titel, tempo and Genre.
QStringList workColumns(Format f, bool dupes) {
  if (f == Format::Old)
    return QStringList{"cdrom", "artiest", "titel", "componist", "path", "jaartal", "taal", "Tempo", "genre",
                       "lengtemin", "lengtesec", "intro", "outtro", "outtromix", "type"} +
           numbered("M", 1, 12) + kDayParts + QStringList{"Uren"};
  QStringList cols{"cdrom", "artiest", "titel", "componist", "path", "jaartal"};
  // jaarcat goes right after jaartal, only in the new format's duplicates: 62 columns, 63 with it;
  // cdrombackup at the end is in no catalogue list.
  if (dupes) cols << "jaarcat";
  cols += QStringList{"taal", "tempo", "genre", "lengtemin", "lengtesec", "intro", "outtro", "outtromix",
                      "cue", "uren", "startpos", "stoppos", "startref", "stopref", "stem", "fade", "bpm",
                      "mpm", "score", "mood", "type", "original", "Comment"} +
          numbered("field", 1, 5) + numbered("M", 1, 12) + kDayParts + kWeekdays +
          QStringList{"Nonstop", "Live", "Opener", "AfterPromo", "cdrombackup"};
  return cols;
}

}  // namespace catalogue
