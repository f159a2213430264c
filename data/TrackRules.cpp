/*
 * Maps stored track values to the editor's choices: the three category codes with display names,
 * looked up by index, plus decade codes for years and fixed name lists.
 */
#include "data/TrackRules.h"

namespace track {

const Category* categories() {
  static const Category c[kCategoryCount] = {
      {"HITS", "Hits"}, {"NORM", "Classics"}, {"SAFE", "Bewaartracks"}};
  return c;
}

QString categoryCode(int i) {
  // An index outside 0..kCategoryCount-1 gives an empty string.
  return (i >= 0 && i < kCategoryCount) ? QString::fromLatin1(categories()[i].code) : QString();
}

QString categoryDisplay(int i) {
  return (i >= 0 && i < kCategoryCount) ? QString::fromLatin1(categories()[i].display) : QString();
}

int categoryIndex(const QString& storedType) {
  // Upper-casing makes the match ignore case: "hits" gives 0; an unknown type gives -1.
  const QString up = storedType.toUpper();
  for (int i = 0; i < kCategoryCount; ++i) {
    if (up == QLatin1String(categories()[i].code)) return i;
  }
  return -1;
}

QStringList categoryDisplayNames() {
  QStringList out;
  for (int i = 0; i < kCategoryCount; ++i) out << categoryDisplay(i);
  return out;
}

std::optional<int> yearCategory(qint64 year) {
  // 1985 gives 80 and 2005 gives 0; every year up to 1959, zero or negative included, gives 50,
  // and one after 2029 gives nothing.
  if (year <= 1959) return 50;
  if (year <= 1969) return 60;
  if (year <= 1979) return 70;
  if (year <= 1989) return 80;
  if (year <= 1999) return 90;
  if (year <= 2009) return 0;
  if (year <= 2019) return 10;
  if (year <= 2029) return 20;
  return std::nullopt;
}

QStringList moodNames() {
  return {"Geen stemming", "Droevig", "Somber", "Neutraal", "Opgewekt", "Uitbundig"};
}

QStringList capacityNames() { return {"C - Componist", "IN - Uitvoerder", "A - Auteur"}; }

QStringList musicCategories() { return {"M", "T", "L", "C", "K", "B", "N", "R", "S"}; }

}  // namespace track
