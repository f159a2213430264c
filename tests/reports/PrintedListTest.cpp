// The printed compact and full lists as they come out of the printer: every
// ordinary value whole in its own column, two columns' texts never touching
// (a right-aligned one beside a left-aligned one included), and a value too
// long for its column cut at a whole letter with a visible "…". The columns
// are read from the template files themselves; the text and its place from
// the printed PDF.
#include "PrintFixture.h"

#include "reports/PrintWindow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace {

const QString kEllipsis = QString(QChar(0x2026));
const QString kLongTitle = QStringLiteral(
    "EEN TITEL DIE VEEL TE LANG IS OM OOIT IN EEN KOLOM TE PASSEN, ZELFS NIET IN DE BREDE LIJST VAN ALLE GEGEVENS");

// A column of a list template: its heading and where it lies on the page, in mm.
struct TemplateColumn {
  QString heading;
  double left = 0, right = 0;
};

std::vector<TemplateColumn> templateColumns(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QJsonObject t = QJsonDocument::fromJson(f.readAll()).object();
  double x = t.value("page").toObject().value("margins").toObject().value("left").toDouble(15);
  std::vector<TemplateColumn> out;
  for (const QJsonValue& c : t.value("columns").toArray()) {
    const double w = c.toObject().value("width").toDouble();
    out.push_back({c.toObject().value("heading").toString(), x, x + w});
    x += w;
  }
  return out;
}

// One printed line: the words of each column, left to right.
using Line = std::map<int, std::vector<PdfWord>>;

QString textOf(const std::vector<PdfWord>& words) {
  QStringList parts;
  for (const PdfWord& w : words) parts << w.text;
  return parts.join(' ');
}

struct ListCase {
  const char* name;
  const char* option;
  const char* file;
  // The printed text of the ordinary track, column by column.
  QStringList ordinary;
  int titleColumn;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PrintedList : public PrintFixture, public ::testing::WithParamInterface<ListCase> {
 protected:
  // The lines of page 1 under the title, top to bottom, each word given to
  // the column it starts in.
  std::vector<Line> lines(const QString& pdf, const std::vector<TemplateColumn>& columns) {
    std::map<long, Line> byTop;
    for (const PdfWord& w : pdfWords(pdf)) {
      if (w.page != 1) continue;
      int column = -1;
      for (size_t i = 0; i < columns.size(); ++i)
        if (w.left >= columns[i].left - 0.05 && w.left < columns[i].right) column = static_cast<int>(i);
      if (column < 0) continue;
      byTop[std::lround(w.top * 2)][column].push_back(w);
    }
    std::vector<Line> out;
    for (auto& [top, line] : byTop) {
      for (auto& [column, words] : line)
        std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
      out.push_back(line);
    }
    return out;
  }
};

TEST_P(PrintedList, ValuesStayWholeInTheirColumnsAndApart) {
  const ListCase& c = GetParam();
  addTrack(QString::fromUtf8("FRANÇOIS VAN LEEUWEN"), QString::fromUtf8("NUMBER ALTIJD CORAZÓN SUN"),
           Row{{"Jaartal", 1999}, {"LengteMin", 12}, {"LengteSec", 59}, {"Taal", "Instrumentaal"},
               {"Genre", "Levenslied"}, {"Tempo", "Zeer snel"}, {"Type", "SAFE"}, {"TrackID", "TZ12345"},
               {"Componist", "Jan Van leeuwen"}, {"Intro", 99999}, {"Cue", 12000}, {"Outtro", 999999},
               {"OuttroMix", 1500}, {"BPM", 128.5}, {"Score", 10}, {"Uren", 168}, {"Aantal_keer_gedraaid", 12345},
               {"Laatst_gedraaid", "2024-11-28T23:59:59"}});
  addTrack("ZZ TOP", kLongTitle, Row{{"Taal", "Engels"}, {"LengteMin", 4}, {"LengteSec", 1}});
  openList();
  PrintWindow* w = openPrint();
  ASSERT_NE(w, nullptr);
  choose(w, c.option);
  print(w);
  ASSERT_EQ(previews().size(), 1);
  const QString pdf = printPreviewFile(previews()[0]);
  ASSERT_FALSE(pdf.isEmpty());
  const std::vector<TemplateColumn> columns = templateColumns(install_->path(QStringLiteral("rep/") + c.file));
  ASSERT_EQ(columns.size(), static_cast<size_t>(c.ordinary.size()));

  const std::vector<Line> printed = lines(pdf, columns);
  const auto lineStarting = [&](const QString& first) -> const Line* {
    for (const Line& l : printed)
      if (!l.empty() && textOf(l.begin()->second) == first) return &l;
    return nullptr;
  };
  const Line* headings = lineStarting(columns[0].heading);
  const Line* ordinary = lineStarting(c.ordinary[0]);
  ASSERT_NE(headings, nullptr);
  ASSERT_NE(ordinary, nullptr);

  // Every heading and every ordinary value whole, each in its own column.
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(headings->count(int(i)) ? textOf(headings->at(int(i))) : QString(), columns[i].heading);
    EXPECT_EQ(ordinary->count(int(i)) ? textOf(ordinary->at(int(i))) : QString(), c.ordinary[i]);
  }
  // No text reaches past its column, and neighbouring texts stand apart.
  for (const Line* line : {headings, ordinary}) {
    const PdfWord* previous = nullptr;
    for (const auto& [column, words] : *line) {
      for (const PdfWord& word : words)
        EXPECT_LE(word.right, columns[size_t(column)].right + 0.05) << word.text.toStdString();
      if (previous)
        EXPECT_GE(words.front().left - previous->right, 1.3)
            << previous->text.toStdString() << " | " << words.front().text.toStdString();
      previous = &words.back();
    }
  }

  // The title too long for its column: cut at a whole letter, with the mark.
  const Line* tooLong = nullptr;
  for (const Line& l : printed)
    if (l.count(c.titleColumn) && textOf(l.at(c.titleColumn)).startsWith("EEN TITEL")) tooLong = &l;
  ASSERT_NE(tooLong, nullptr);
  const QString cut = textOf(tooLong->at(c.titleColumn));
  ASSERT_TRUE(cut.endsWith(kEllipsis)) << cut.toStdString();
  EXPECT_TRUE(kLongTitle.startsWith(cut.chopped(1))) << cut.toStdString();
  EXPECT_GT(cut.size(), 10);
  EXPECT_LE(tooLong->at(c.titleColumn).back().right, columns[size_t(c.titleColumn)].right + 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PrintedList,
    ::testing::Values(
        ListCase{"Compact", "optComp", "quarnel-alg.rpt",
                 {QString::fromUtf8("FRANÇOIS VAN LEEUWEN"), QString::fromUtf8("NUMBER ALTIJD CORAZÓN SUN"), "1999",
                  "12:59", "Instrumentaal", "Levenslied", "Zeer snel", "Bewaartracks"},
                 1},
        ListCase{"Full", "optFull", "quarnel-all.rpt",
                 {"TZ12345", QString::fromUtf8("FRANÇOIS VAN LEEUWEN"),
                  QString::fromUtf8("NUMBER ALTIJD CORAZÓN SUN"), "Jan Van leeuwen", "1999", "12:59", "Instrumentaal",
                  "Levenslied", "Zeer snel", "Bewaartracks", "99999", "12000", "999999", "1500", "128,5", "10", "168",
                  "12345", "28-11-2024 23:59:59"},
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
