#include "catalogimport/WorkRowFill.h"

namespace filing {
namespace {

enum class Rule {
  Copy,          // the catalogue value as it stands, a missing one staying missing
  Performer,     // trimmed of blanks (new format: "Onbekend" when empty)
  ZeroIfNull,    // numbers
  YearIfNull,    // the year of the reading
  TextIfEmpty,   // a text default for a missing or zero-length value
  ZeroIfEmpty,   // the number 0 for a missing or zero-length value
  Zero,          // a column the catalogue does not have
};

struct NewRule {
  const char* column;
  Rule rule;
  const char* text;
};

// The new format's columns with a rule other than a plain copy.
const NewRule kNewRules[] = {
    {"cdrom", Rule::ZeroIfNull, nullptr},       {"artiest", Rule::Performer, "Onbekend"},
    {"titel", Rule::TextIfEmpty, "Onbekend"},   {"componist", Rule::TextIfEmpty, "-"},
    {"path", Rule::TextIfEmpty, "c:\\"},        {"jaartal", Rule::YearIfNull, nullptr},
    {"jaarcat", Rule::Zero, nullptr},           {"taal", Rule::TextIfEmpty, "Onbekend"},
    {"tempo", Rule::TextIfEmpty, "Onbekend"},   {"genre", Rule::TextIfEmpty, "Onbekend"},
    {"lengtemin", Rule::ZeroIfNull, nullptr},   {"lengtesec", Rule::ZeroIfNull, nullptr},
    {"intro", Rule::ZeroIfNull, nullptr},       {"outtro", Rule::ZeroIfNull, nullptr},
    {"outtromix", Rule::ZeroIfNull, nullptr},   {"cue", Rule::ZeroIfNull, nullptr},
    {"uren", Rule::ZeroIfNull, nullptr},        {"startpos", Rule::ZeroIfNull, nullptr},
    {"stoppos", Rule::ZeroIfNull, nullptr},     {"startref", Rule::ZeroIfNull, nullptr},
    {"stopref", Rule::ZeroIfNull, nullptr},     {"stem", Rule::ZeroIfNull, nullptr},
    {"fade", Rule::ZeroIfNull, nullptr},        {"bpm", Rule::ZeroIfNull, nullptr},
    {"mpm", Rule::ZeroIfNull, nullptr},         {"score", Rule::ZeroIfNull, nullptr},
    {"mood", Rule::ZeroIfNull, nullptr},        {"type", Rule::TextIfEmpty, "SAFE"},
    {"original", Rule::TextIfEmpty, "-"},       {"Comment", Rule::TextIfEmpty, "-"},
    {"field1", Rule::ZeroIfEmpty, nullptr},     {"field2", Rule::TextIfEmpty, "-"},
    {"field3", Rule::TextIfEmpty, "-"},         {"field4", Rule::TextIfEmpty, "-"},
    {"field5", Rule::TextIfEmpty, "-"},         {"cdrombackup", Rule::Zero, nullptr},
};

const NewRule* newRule(const QString& column) {
  for (const NewRule& r : kNewRules)
    if (column.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0) return &r;
  return nullptr;
}

// Missing, or a text of length 0; blanks are a value, and so is any number.
bool isEmptyValue(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return true;
  return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

QVariant newValue(const QString& column, const QVariant& v, int currentYear) {
  const NewRule* r = newRule(column);
  if (!r) return v;
  const QString text = r->text ? QString::fromUtf8(r->text) : QString();
  switch (r->rule) {
    case Rule::Copy: return v;
    case Rule::Performer: return isEmptyValue(v) ? QVariant(text) : QVariant(trimBlanks(v.toString()));
    case Rule::ZeroIfNull: return v.isNull() || !v.isValid() ? QVariant(0) : v;
    case Rule::YearIfNull: return v.isNull() || !v.isValid() ? QVariant(currentYear) : v;
    case Rule::TextIfEmpty: return isEmptyValue(v) ? QVariant(text) : v;
    case Rule::ZeroIfEmpty: return isEmptyValue(v) ? QVariant(0) : v;
    case Rule::Zero: return 0;
  }
  return v;
}

QVariant oldValue(const QString& column, const QVariant& v) {
  if (column.compare(QLatin1String("artiest"), Qt::CaseInsensitive) == 0 && !v.isNull() && v.isValid())
    return trimBlanks(v.toString());
  return v;
}

}  // namespace

QString trimBlanks(const QString& s) {
  qsizetype from = 0;
  qsizetype to = s.size();
  while (from < to && s[from] == QLatin1Char(' ')) ++from;
  while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
  return s.mid(from, to - from);
}

QString performerOf(const Row& catalogueRow) { return trimBlanks(catalogueRow.text(QStringLiteral("artiest"))); }
QString titleOf(const Row& catalogueRow) { return trimBlanks(catalogueRow.text(QStringLiteral("titel"))); }

Row workRow(const Row& catalogueRow, catalogue::Format f, bool duplicate, int currentYear) {
  Row out;
  out.set(QStringLiteral("Marker"), duplicate ? 0 : -1);
  for (const QString& column : catalogue::workColumns(f, duplicate)) {
    const QVariant v = catalogueRow.value(column);
    out.set(column, f == catalogue::Format::Old ? oldValue(column, v) : newValue(column, v, currentYear));
  }
  return out;
}

}  // namespace filing
