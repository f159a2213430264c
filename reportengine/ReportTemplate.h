#pragma once
// A report template: a JSON file in the program folder's rep/ that holds a
// layout and nothing else (no SQL, no script, no file name). See README.md
// beside this file for the format. Reading checks every key and value; a
// template that fails is refused as a whole, so nothing of it is ever used.
#include <QByteArray>
#include <QHash>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace report {

enum class Kind { Card, List, Chart };

enum class Format {
  Text,    // as the program shows a stored value (display::text)
  Date,    // the short date, with the time unless midnight
  YesNo,   // "Ja" / "Nee"
  MinSec,  // two columns, minutes and seconds: "3:05"
  Map,     // a stored code shown by its name ("HITS" -> "Hits")
};

enum class Align { Left, Right, Center };

// One value on a card: its label and where it sits, in mm from the top left
// of the area under the title.
struct CardField {
  QString label;
  QStringList columns;  // one column; two for MinSec
  Format format = Format::Text;
  QHash<QString, QString> map;  // Map: case-folded code -> name
  double x = 0, y = 0, width = 0;
  int lines = 1;  // more than one: the value wraps over that many lines
};

// One column of a list: its heading and width in mm.
struct ListColumn {
  QString heading;
  QStringList columns;
  Format format = Format::Text;
  QHash<QString, QString> map;
  double width = 0;
  Align align = Align::Left;
};

struct Template {
  Kind kind = Kind::Card;
  QString title;
  QString table;
  QPageSize pageSize{QPageSize::A4};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins{15, 15, 15, 15};  // mm
  QString fontFamily = QStringLiteral("DejaVu Sans");
  double fontSize = 10;  // points
  double labelWidth = 40;  // card: mm from a field's left to its value
  std::vector<CardField> fields;
  std::vector<ListColumn> listColumns;
  QString total;  // list: the closing line's text before the number of rows; none when empty
  // Chart: the rows counted per value of one column, as bars and as a table.
  QString chartColumn;
  QStringList chartOrder;  // values shown first, in this order
  QHash<QString, QString> chartMap;  // a value's label (case-folded value -> label); none: the value itself
  double chartHeight = 0;  // mm of the first page the bars take

  // Every table column the template reads, once each, as the template spells it.
  QStringList columnsUsed() const;
  // The page in mm, turned as the template says.
  QSizeF pageMm() const;
  QRectF contentMm() const;  // the page less its margins
  // Height of one line of text in mm, and of the title band.
  double lineMm() const;
  double titleMm() const;
};

// What went wrong in a template, for the error text; a refused template is
// never partly used.
struct TemplateError {
  QString message;
};

// Reads a template from its JSON text. Returns the template, or the first fault found.
std::optional<Template> parseTemplate(const QByteArray& json, TemplateError* error = nullptr);

// A column name as a template may write it: a letter, then letters, digits,
// "_" or "-", at most 64 characters. Anything else is refused before the
// database is asked whether it has such a column.
bool isPlainColumnName(const QString& name);

}  // namespace report
