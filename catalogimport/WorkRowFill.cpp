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

bool isMissing(const QVariant& v) { return v.isNull() || !v.isValid(); }

// How each work column of a list is filled, worked out once per list.
struct ColumnPlan {
  QString column;     // work column
  int catalogueAt;    // where a reader's row holds it (catalogueColumns order), or -1
  Rule rule;
  QVariant text;      // the default of TextIfEmpty and Performer
};

QVector<ColumnPlan> makePlan(catalogue::Format f, bool dupes) {
  const QStringList& read = catalogue::catalogueColumns(f);
  QVector<ColumnPlan> plan;
  for (const QString& column : catalogue::workColumns(f, dupes)) {
    ColumnPlan c{column, -1, Rule::Copy, {}};
    for (int i = 0; i < read.size(); ++i)
      if (read[i].compare(column, Qt::CaseInsensitive) == 0) c.catalogueAt = i;
    if (f == catalogue::Format::Old) {
      if (column.compare(QLatin1String("artiest"), Qt::CaseInsensitive) == 0) c.rule = Rule::Performer;
    } else if (const NewRule* r = newRule(column)) {
      c.rule = r->rule;
      if (r->text) c.text = QString::fromUtf8(r->text);
    }
    plan << c;
  }
  return plan;
}

const QVector<ColumnPlan>& planFor(catalogue::Format f, bool dupes) {
  static const QVector<ColumnPlan> plans[2][2] = {
      {makePlan(catalogue::Format::Old, false), makePlan(catalogue::Format::Old, true)},
      {makePlan(catalogue::Format::New, false), makePlan(catalogue::Format::New, true)}};
  return plans[f == catalogue::Format::Old ? 0 : 1][dupes ? 1 : 0];
}

// A reader's row holds the catalogue columns in their order; other rows are
// looked up by name.
QVariant catalogueValue(const Row& row, const ColumnPlan& c) {
  if (c.catalogueAt >= 0 && c.catalogueAt < row.size() &&
      row.columns()[c.catalogueAt].compare(c.column, Qt::CaseInsensitive) == 0)
    return row.at(c.catalogueAt);
  return row.value(c.column);
}

QVariant filled(const ColumnPlan& c, const QVariant& v, catalogue::Format f, int currentYear) {
  switch (c.rule) {
    case Rule::Copy: return v;
    case Rule::Performer:
      if (f == catalogue::Format::Old) return isMissing(v) ? v : QVariant(trimBlanks(v.toString()));
      return isEmptyValue(v) ? c.text : QVariant(trimBlanks(v.toString()));
    case Rule::ZeroIfNull: return isMissing(v) ? QVariant(0) : v;
    case Rule::YearIfNull: return isMissing(v) ? QVariant(currentYear) : v;
    case Rule::TextIfEmpty: return isEmptyValue(v) ? c.text : v;
    case Rule::ZeroIfEmpty: return isEmptyValue(v) ? QVariant(0) : v;
    case Rule::Zero: return 0;
  }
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

QVariantList workValues(const Row& catalogueRow, catalogue::Format f, bool duplicate, int currentYear) {
  const QVector<ColumnPlan>& plan = planFor(f, duplicate);
  QVariantList values;
  values.reserve(plan.size() + 1);
  values << (duplicate ? 0 : -1);
  for (const ColumnPlan& c : plan) values << filled(c, catalogueValue(catalogueRow, c), f, currentYear);
  return values;
}

Row workRow(const Row& catalogueRow, catalogue::Format f, bool duplicate, int currentYear) {
  const QVariantList values = workValues(catalogueRow, f, duplicate, currentYear);
  Row out;
  out.set(QStringLiteral("Marker"), values[0]);
  const QVector<ColumnPlan>& plan = planFor(f, duplicate);
  for (int i = 0; i < plan.size(); ++i) out.set(plan[i].column, values[i + 1]);
  return out;
}

}  // namespace filing
