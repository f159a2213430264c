/*
 * Reads a template from JSON into a Template. It refuses, with a Dutch message, any unknown key,
 * wrong type, overlong text, out-of-range number, or field or column that falls off the page. The
 * helpers throw Refused from any depth, and parseTemplate catches it and hands the message to the
 * caller. The order of reading matters: kind, title, table, page and font come first, because
 * contentMm(), lineMm() and titleMm(), which the kind readers check against, depend on them. The
 * file also holds the Template's geometry helpers and the list of columns a template reads.
 */
#include "reportengine/ReportTemplate.h"

#include "core/CaseFold.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace report {
namespace {

// One typographic point in mm, about 0.353.
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kMinPageMm = 50, kMaxPageMm = 1200, kMaxMarginMm = 100, kMinContentMm = 20;
constexpr double kMinFont = 4, kMaxFont = 72;
// kMaxFields also caps the entries of a code map and of a chart's "order".
constexpr int kMaxFields = 200, kMaxColumns = 50, kMaxLines = 50, kMaxText = 200;

// Thrown inside the reader and turned into the refusal at its end.
struct Refused {
  // The text that reaches the caller as TemplateError::message.
  QString message;
};

// The throw unwinds straight to the catch in parseTemplate, so a helper needs no error return.
[[noreturn]] void refuse(const QString& message) { throw Refused{message}; }

void onlyKeys(const QJsonObject& o, const QStringList& allowed, const QString& where) {
  // The first key not in the list refuses; the match is case-sensitive.
  for (const QString& k : o.keys())
    if (!allowed.contains(k)) refuse(QStringLiteral("Onbekende sleutel \"%1\" in %2.").arg(k, where));
}

QJsonObject object(const QJsonValue& v, const QString& what) {
  if (!v.isObject()) refuse(QStringLiteral("%1 moet een object zijn.").arg(what));
  return v.toObject();
}

// An absent key that is not required gives an empty string, so callers cannot tell it from "".
// Length is counted in QString units.
QString text(const QJsonObject& o, const QString& key, const QString& where, bool required, int maxLength = kMaxText) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined()) {
    if (required) refuse(QStringLiteral("\"%1\" ontbreekt in %2.").arg(key, where));
    return {};
  }
  if (!v.isString()) refuse(QStringLiteral("\"%1\" in %2 moet tekst zijn.").arg(key, where));
  const QString s = v.toString();
  if (s.size() > maxLength) refuse(QStringLiteral("\"%1\" in %2 is te lang.").arg(key, where));
  return s;
}

// An absent key returns the fallback unchecked against min and max. A present value is refused
// when either comparison fails.
double number(const QJsonObject& o, const QString& key, const QString& where, double fallback, double min,
              double max) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined()) return fallback;
  if (!v.isDouble()) refuse(QStringLiteral("\"%1\" in %2 moet een getal zijn.").arg(key, where));
  const double d = v.toDouble();
  if (!(d >= min && d <= max))
    refuse(QStringLiteral("\"%1\" in %2 ligt buiten %3 tot %4.").arg(key, where).arg(min).arg(max));
  return d;
}

QPageSize pageSizeOf(const QJsonValue& v) {
  if (v.isString()) {
    static const QHash<QString, QPageSize::PageSizeId> named{
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("a6"), QPageSize::A6},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal}};
    // Paper names are matched lower-cased, so "A4" and "a4" are the same.
    const auto it = named.find(v.toString().toLower());
    if (it == named.end()) refuse(QStringLiteral("Onbekend papierformaat \"%1\".").arg(v.toString()));
    return QPageSize(it.value());
  }
  const QJsonObject o = object(v, QStringLiteral("\"size\""));
  onlyKeys(o, {QStringLiteral("width"), QStringLiteral("height")}, QStringLiteral("\"size\""));
  // Both are required here because an absent one would return the fallback 0 unchecked, below
  // kMinPageMm.
  if (!o.contains(QStringLiteral("width")) || !o.contains(QStringLiteral("height")))
    refuse(QStringLiteral("\"size\" heeft een breedte en een hoogte nodig."));
  const double w = number(o, QStringLiteral("width"), QStringLiteral("\"size\""), 0, kMinPageMm, kMaxPageMm);
  const double h = number(o, QStringLiteral("height"), QStringLiteral("\"size\""), 0, kMinPageMm, kMaxPageMm);
  // ExactMatch keeps the given size as it is instead of taking a standard size near it.
  return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void readPage(const QJsonObject& root, Template& t) {
  // Without "page", the Template's own defaults for paper, orientation and margins stay.
  if (!root.contains(QStringLiteral("page"))) return;
  const QString where = QStringLiteral("\"page\"");
  const QJsonObject page = object(root.value(QStringLiteral("page")), where);
  onlyKeys(page, {QStringLiteral("size"), QStringLiteral("orientation"), QStringLiteral("margins")}, where);
  if (page.contains(QStringLiteral("size"))) t.pageSize = pageSizeOf(page.value(QStringLiteral("size")));
  // Once "page" is given, an absent or empty orientation sets portrait.
  const QString orientation = text(page, QStringLiteral("orientation"), where, false).toLower();
  if (orientation == QLatin1String("landscape")) t.orientation = QPageLayout::Landscape;
  else if (orientation.isEmpty() || orientation == QLatin1String("portrait")) t.orientation = QPageLayout::Portrait;
  else refuse(QStringLiteral("Onbekende richting \"%1\".").arg(orientation));
  if (page.contains(QStringLiteral("margins"))) {
    const QString mw = QStringLiteral("\"margins\"");
    const QJsonObject m = object(page.value(QStringLiteral("margins")), mw);
    onlyKeys(m, {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")}, mw);
    // Each absent side keeps its current margin; given ones must be 0 to 100 mm.
    t.margins = QMarginsF(number(m, QStringLiteral("left"), mw, t.margins.left(), 0, kMaxMarginMm),
                          number(m, QStringLiteral("top"), mw, t.margins.top(), 0, kMaxMarginMm),
                          number(m, QStringLiteral("right"), mw, t.margins.right(), 0, kMaxMarginMm),
                          number(m, QStringLiteral("bottom"), mw, t.margins.bottom(), 0, kMaxMarginMm));
  }
}

void readFont(const QJsonObject& root, Template& t) {
  if (!root.contains(QStringLiteral("font"))) return;
  const QString where = QStringLiteral("\"font\"");
  const QJsonObject f = object(root.value(QStringLiteral("font")), where);
  onlyKeys(f, {QStringLiteral("family"), QStringLiteral("size")}, where);
  const QString family = text(f, QStringLiteral("family"), where, false, 64);
  // An empty family keeps the current one.
  if (!family.isEmpty()) t.fontFamily = family;
  t.fontSize = number(f, QStringLiteral("size"), where, t.fontSize, kMinFont, kMaxFont);
}

Format formatOf(const QString& s) {
  static const QHash<QString, Format> formats{{QStringLiteral("text"), Format::Text},
                                              {QStringLiteral("date"), Format::Date},
                                              {QStringLiteral("yesno"), Format::YesNo},
                                              {QStringLiteral("minsec"), Format::MinSec},
                                              {QStringLiteral("map"), Format::Map}};
  // An absent format means text; the name is matched lower-cased, but the refusal shows it as
  // written.
  const auto it = formats.find(s.isEmpty() ? QStringLiteral("text") : s.toLower());
  if (it == formats.end()) refuse(QStringLiteral("Onbekend formaat \"%1\".").arg(s));
  return it.value();
}

// A code map ("map": {"HITS": "Hits"}): case-folded code -> name.
QHash<QString, QString> readMap(const QJsonObject& o, const QString& where) {
  QHash<QString, QString> map;
  // Only called when "map" is present; a non-object is refused.
  const QJsonObject m = object(o.value(QStringLiteral("map")), QStringLiteral("\"map\""));
  if (m.size() > kMaxFields) refuse(QStringLiteral("\"map\" in %1 is te groot.").arg(where));
  for (auto it = m.begin(); it != m.end(); ++it) {
    if (!it.value().isString() || it.key().size() > kMaxText || it.value().toString().size() > kMaxText)
      refuse(QStringLiteral("\"map\" in %1 moet tekst op tekst afbeelden.").arg(where));
    // Codes are stored case-folded. Two codes that fold alike keep the name of the one iterated
    // last.
    map.insert(casefold::fold(it.key()), it.value().toString());
  }
  return map;
}

// The columns, format and code map that fields and list columns share.
struct Source {
  QStringList columns;
  Format format = Format::Text;
  QHash<QString, QString> map;
};

// Exactly one of "column" and "columns" must be given. Every name must pass isPlainColumnName.
// minsec needs two columns and every other format one, so "columns": ["min","sec"] passes with
// minsec and is refused with text. "map" must be present exactly when the format is map.
Source readSource(const QJsonObject& o, const QString& where) {
  Source s;
  const bool one = o.contains(QStringLiteral("column")), two = o.contains(QStringLiteral("columns"));
  if (one == two) refuse(QStringLiteral("%1 heeft \"column\" of \"columns\" nodig.").arg(where));
  if (one) {
    s.columns << text(o, QStringLiteral("column"), where, true, 64);
  } else {
    const QJsonValue v = o.value(QStringLiteral("columns"));
    if (!v.isArray()) refuse(QStringLiteral("\"columns\" in %1 moet een lijst zijn.").arg(where));
    for (const QJsonValue& c : v.toArray()) {
      if (!c.isString()) refuse(QStringLiteral("\"columns\" in %1 moet kolomnamen bevatten.").arg(where));
      // No length check here; isPlainColumnName below limits each name to 64 characters.
      s.columns << c.toString();
    }
  }
  for (const QString& c : s.columns)
    if (!isPlainColumnName(c)) refuse(QStringLiteral("Ongeldige kolomnaam \"%1\" in %2.").arg(c.left(64), where));
  s.format = formatOf(text(o, QStringLiteral("format"), where, false, 16));
  const int wanted = s.format == Format::MinSec ? 2 : 1;
  if (s.columns.size() != wanted)
    refuse(QStringLiteral("%1 heeft %2 kolom(men) nodig.").arg(where).arg(wanted));
  const bool hasMap = o.contains(QStringLiteral("map"));
  if (hasMap != (s.format == Format::Map))
    refuse(QStringLiteral("\"map\" hoort bij het formaat \"map\" in %1.").arg(where));
  if (hasMap) s.map = readMap(o, where);
  return s;
}

// The key must be present, a list, not empty, and at most max long.
QJsonArray array(const QJsonObject& root, const QString& key, int max) {
  const QJsonValue v = root.value(key);
  if (!v.isArray()) refuse(QStringLiteral("\"%1\" moet een lijst zijn.").arg(key));
  const QJsonArray a = v.toArray();
  if (a.isEmpty()) refuse(QStringLiteral("\"%1\" is leeg.").arg(key));
  if (a.size() > max) refuse(QStringLiteral("\"%1\" heeft te veel elementen.").arg(key));
  return a;
}

// Positions and sizes are in mm, from the top-left of the area under the title. The label width, a
// field's x and its width are checked against the content width. The label width counts from the
// field's x, and the value gets what is left.
void readCard(const QJsonObject& root, Template& t) {
  const QRectF content = t.contentMm();
  t.labelWidth = number(root, QStringLiteral("labelWidth"), QStringLiteral("de template"), t.labelWidth, 0,
                        content.width());
  const double usableHeight = content.height() - t.titleMm();
  int n = 0;
  for (const QJsonValue& v : array(root, QStringLiteral("fields"), kMaxFields)) {
    const QString where = QStringLiteral("veld %1").arg(++n);
    const QJsonObject o = object(v, where);
    onlyKeys(o, {QStringLiteral("label"), QStringLiteral("column"), QStringLiteral("columns"), QStringLiteral("format"),
                 QStringLiteral("map"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                 QStringLiteral("lines")},
             where);
    CardField f;
    f.label = text(o, QStringLiteral("label"), where, false, 100);
    const Source s = readSource(o, where);
    f.columns = s.columns;
    f.format = s.format;
    f.map = s.map;
    f.x = number(o, QStringLiteral("x"), where, 0, 0, content.width());
    f.y = number(o, QStringLiteral("y"), where, 0, 0, content.height());
    // By default a field runs to the right edge: with a content width of 180 and x 30, the width
    // is 150.
    f.width = number(o, QStringLiteral("width"), where, content.width() - f.x, 1, content.width());
    // The cast drops a fraction, so "lines": 2.7 gives 2.
    f.lines = static_cast<int>(number(o, QStringLiteral("lines"), where, 1, 1, kMaxLines));
    // The field's designed lines must fit under the title. At 10 pt a line is about 4.94 mm, so
    // three lines need 14.8 mm of height from y. The 0.01 allows for rounding.
    if (f.x + f.width > content.width() + 0.01 || f.y + f.lines * t.lineMm() > usableHeight + 0.01)
      refuse(QStringLiteral("%1 valt buiten de pagina.").arg(where));
    // The value's width is the field's width minus labelWidth, so it must stay above zero.
    if (!f.label.isEmpty() && f.width <= t.labelWidth)
      refuse(QStringLiteral("%1 is smaller dan de breedte van het label.").arg(where));
    t.fields.push_back(std::move(f));
  }
}

void readList(const QJsonObject& root, Template& t) {
  const QRectF content = t.contentMm();
  double total = 0;
  int n = 0;
  for (const QJsonValue& v : array(root, QStringLiteral("columns"), kMaxColumns)) {
    const QString where = QStringLiteral("kolom %1").arg(++n);
    const QJsonObject o = object(v, where);
    onlyKeys(o, {QStringLiteral("heading"), QStringLiteral("column"), QStringLiteral("columns"), QStringLiteral("format"),
                 QStringLiteral("map"), QStringLiteral("width"), QStringLiteral("align")},
             where);
    ListColumn c;
    c.heading = text(o, QStringLiteral("heading"), where, false, 100);
    const Source s = readSource(o, where);
    c.columns = s.columns;
    c.format = s.format;
    c.map = s.map;
    // An absent width returns the fallback 0 without the range check, and is refused on the next
    // line.
    c.width = number(o, QStringLiteral("width"), where, 0, 1, content.width());
    if (!o.contains(QStringLiteral("width"))) refuse(QStringLiteral("%1 heeft een breedte nodig.").arg(where));
    const QString align = text(o, QStringLiteral("align"), where, false, 16).toLower();
    if (align == QLatin1String("right")) c.align = Align::Right;
    else if (align == QLatin1String("center")) c.align = Align::Center;
    else if (!align.isEmpty() && align != QLatin1String("left")) refuse(QStringLiteral("Onbekende uitlijning \"%1\".").arg(align));
    total += c.width;
    t.listColumns.push_back(std::move(c));
  }
  // The widths together may not exceed the content width, with 0.01 mm of slack.
  if (total > content.width() + 0.01) refuse(QStringLiteral("De kolommen zijn breder dan de pagina."));
  // An empty total means the list has no closing line with the row count.
  t.total = text(root, QStringLiteral("total"), QStringLiteral("de template"), false, 100);
  // Title, headings and the page number leave room for at least one line.
  if (content.height() - t.titleMm() - 3 * t.lineMm() < t.lineMm())
    refuse(QStringLiteral("De pagina is te klein voor een regel."));
}

void readChart(const QJsonObject& root, Template& t) {
  const QString where = QStringLiteral("de template");
  // The column the chart's groups are counted by.
  t.chartColumn = text(root, QStringLiteral("column"), where, true, 64);
  if (!isPlainColumnName(t.chartColumn))
    refuse(QStringLiteral("Ongeldige kolomnaam \"%1\" in %2.").arg(t.chartColumn.left(64), where));
  if (root.contains(QStringLiteral("order"))) {
    const QJsonValue v = root.value(QStringLiteral("order"));
    if (!v.isArray()) refuse(QStringLiteral("\"order\" moet een lijst zijn."));
    const QJsonArray a = v.toArray();
    if (a.size() > kMaxFields) refuse(QStringLiteral("\"order\" heeft te veel elementen."));
    for (const QJsonValue& e : a) {
      if (!e.isString() || e.toString().size() > kMaxText)
        refuse(QStringLiteral("\"order\" moet waarden als tekst bevatten."));
      t.chartOrder << e.toString();
    }
  }
  // Unlike a field or list column, a chart's map is optional and needs no format.
  if (root.contains(QStringLiteral("map"))) t.chartMap = readMap(root, where);
  // Under the bars at least the title, a line of the table and the page number.
  const double room = t.contentMm().height() - t.titleMm() - 3 * t.lineMm();
  // room is what the page leaves under the title and three lines. With a content height of 257, no
  // title and 10 pt, that is 257 − 14.8 ≈ 242.2 mm.
  if (room < 20) refuse(QStringLiteral("De pagina is te klein voor een grafiek."));
  // chartHeight defaults to 60% of room, about 145 mm in the example above, and must lie between
  // 20 mm and room.
  t.chartHeight = number(root, QStringLiteral("chartHeight"), where, room * 0.6, 20, room);
}

}  // namespace

bool isPlainColumnName(const QString& name) {
  // A letter, then up to 63 letters, digits, '_' or '-', so 1 to 64 characters. It is used for
  // table names too.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]{0,63}$"));
  return plain.match(name).hasMatch();
}

// The columns a template reads, in the order fields, list columns, chart column. Names are kept
// once, matched case-folded, under the first spelling: "Naam" then "naam" gives only "Naam".
QStringList Template::columnsUsed() const {
  QStringList out;
  QSet<QString> seen;
  auto add = [&](const QStringList& cols) {
    for (const QString& c : cols)
      if (!seen.contains(casefold::fold(c))) {
        seen.insert(casefold::fold(c));
        out << c;
      }
  };
  for (const CardField& f : fields) add(f.columns);
  for (const ListColumn& c : listColumns) add(c.columns);
  if (!chartColumn.isEmpty()) add({chartColumn});
  return out;
}

QSizeF Template::pageMm() const {
  const QSizeF s = pageSize.size(QPageSize::Millimeter);
  // Landscape swaps the paper's width and height.
  return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// The printable area in mm from the sheet's top-left. Margins wider than the page would make it
// negative, which parseTemplate refuses below 20 mm.
QRectF Template::contentMm() const {
  const QSizeF p = pageMm();
  return QRectF(margins.left(), margins.top(), p.width() - margins.left() - margins.right(),
                p.height() - margins.top() - margins.bottom());
}

// The font's size in mm times a spacing of 1.4: 10 pt gives about 4.94 mm.
double Template::lineMm() const { return fontSize * kPointMm * 1.4; }

// A title line at 1.5 times the font, plus 3 mm for the rule under it: 10 pt gives about 10.41 mm.
// It is 0 without a title.
double Template::titleMm() const { return title.isEmpty() ? 0 : fontSize * 1.5 * kPointMm * 1.4 + 3; }

std::optional<Template> parseTemplate(const QByteArray& json, TemplateError* error) {
  try {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // The offset points at the character where the JSON parser stopped.
    if (pe.error != QJsonParseError::NoError) refuse(QStringLiteral("Geen geldige JSON (fout bij teken %1).").arg(pe.offset));
    if (!doc.isObject()) refuse(QStringLiteral("De template moet een object zijn."));
    const QJsonObject root = doc.object();
    onlyKeys(root, {QStringLiteral("kind"), QStringLiteral("title"), QStringLiteral("table"), QStringLiteral("page"),
                    QStringLiteral("font"), QStringLiteral("labelWidth"), QStringLiteral("fields"),
                    QStringLiteral("columns"), QStringLiteral("total"), QStringLiteral("column"),
                    QStringLiteral("order"), QStringLiteral("map"), QStringLiteral("chartHeight")},
             QStringLiteral("de template"));
    Template t;
    // Matched exactly, unlike the paper name and orientation, which are lower-cased first.
    const QString kind = text(root, QStringLiteral("kind"), QStringLiteral("de template"), true, 16);
    if (kind == QLatin1String("card")) t.kind = Kind::Card;
    else if (kind == QLatin1String("list")) t.kind = Kind::List;
    else if (kind == QLatin1String("chart")) t.kind = Kind::Chart;
    else refuse(QStringLiteral("Onbekende soort \"%1\".").arg(kind));
    t.title = text(root, QStringLiteral("title"), QStringLiteral("de template"), false);
    t.table = text(root, QStringLiteral("table"), QStringLiteral("de template"), true, 64);
    if (!isPlainColumnName(t.table)) refuse(QStringLiteral("Ongeldige tabelnaam \"%1\".").arg(t.table.left(64)));
    readPage(root, t);
    readFont(root, t);
    // Checked only after page and font are read, since both the margins and the paper size shape
    // the content.
    const QRectF content = t.contentMm();
    if (content.width() < kMinContentMm || content.height() < kMinContentMm)
      refuse(QStringLiteral("De marges laten geen plaats op de pagina."));
    // Each kind takes its own keys only.
    const QStringList chartKeys{QStringLiteral("column"), QStringLiteral("order"), QStringLiteral("map"),
                                QStringLiteral("chartHeight")};
    QStringList foreign;
    // "column" and "map" at the top level belong to a chart, and "columns" to a list; a key of
    // another kind is refused before its reader runs.
    if (t.kind != Kind::Card) foreign << QStringLiteral("fields") << QStringLiteral("labelWidth");
    if (t.kind != Kind::List) foreign << QStringLiteral("columns") << QStringLiteral("total");
    if (t.kind != Kind::Chart) foreign << chartKeys;
    for (const QString& k : foreign)
      if (root.contains(k)) refuse(QStringLiteral("\"%1\" hoort niet bij de soort \"%2\".").arg(k, kind));
    switch (t.kind) {
      case Kind::Card: readCard(root, t); break;
      case Kind::List: readList(root, t); break;
      case Kind::Chart: readChart(root, t); break;
    }
    return t;
  } catch (const Refused& r) {
    // With no error object, the message is dropped and only the empty result tells of the refusal.
    if (error) error->message = r.message;
    return std::nullopt;
  }
}

}  // namespace report
