// Report templates: what a run accepts and what it refuses, and the order of
// its checks (printers, template, data).
#include "TestSupport.h"

#include "reportengine/ReportRun.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using report::Failure;

// A card template that passes every check: the expected acceptance shows that the lower-case table
// name "audio" still matches the database's Audio table. The ReportChecks test also writes it to
// rep/kaart.rpt, so its later checks get past the template stage and reach the data.
const char* const kGoodCard = R"({
  "kind": "card", "title": "Kaart", "table": "audio",
  "page": {"size": "A5", "orientation": "landscape"},
  "fields": [{"label": "Titel", "column": "Titel", "x": 0, "y": 0, "width": 100}]
})";

// One row of the parameter table. The name becomes the test's name through the lambda at the end
// of the instantiation, so each name must be unique and a valid identifier.
struct TemplateCase {
  const char* name;
  std::optional<QByteArray> content;  // nothing: no file at all
  std::optional<Failure> failure;     // nothing: the run can go on
};

// gtest finds this overload by argument-dependent lookup and prints only the case name in failure
// messages, instead of the raw bytes of the parameter.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a fresh install and one printer, "Kantoor". The printer check comes before the
// template check (see ReportChecks), so with a printer present the template is what decides each
// case.
class Templates : public ::testing::TestWithParam<TemplateCase> {
 protected:
  TempInstall inst;
  PrinterSeam printers{"Kantoor"};
};

TEST_P(Templates, AreTakenWholeOrRefusedWithTheirKind) {
  const TemplateCase& c = GetParam();
  // A single row is inserted, so no accepted template can fail with NoRows. The row count checked
  // at the end relies on there being exactly one.
  Database tracks = inst.open("quarnel.mdb");
  tracks.insert("Audio", {{"Titel", "Waterloo"}, {"Artiest", "ABBA"}});
  // With no content, no file is written at all, and the Missing case finds no template.
  if (c.content) {
    QFile f(inst.path("rep/test.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*c.content);
  }
  // The template is named relative to the install's rep folder: the file is written as
  // rep/test.rpt and passed as "test.rpt". An empty Query is passed as the third member.
  const report::Prepared p = report::prepare({"test.rpt", inst.dbFolder() + "/quarnel.mdb", Query{}});
  // A refused template must report exactly the expected kind and hand back no report. The detail
  // text is printed only when the kind differs.
  if (c.failure) {
    ASSERT_TRUE(p.failure.has_value()) << "accepted";
    EXPECT_EQ(*p.failure, *c.failure) << p.detail.toStdString();
    EXPECT_EQ(p.report, nullptr);
  } else {
    // Every accepted kind (card, list or chart) is expected to render the single inserted row on
    // exactly one page.
    EXPECT_FALSE(p.failure.has_value()) << p.detail.toStdString();
    ASSERT_NE(p.report, nullptr);
    EXPECT_EQ(p.report->pageCount(), 1);
  }
  // Whatever the template said, the table is as it was.
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
}

// Wraps one field object in a minimal card template on table Audio, so the field cases differ only
// in that field. For example, withField(R"({"column": "X"})") gives {"kind": "card", "table":
// "Audio", "fields": [{"column": "X"}]}.
QByteArray withField(const char* field) {
  return QByteArray(R"({"kind": "card", "table": "Audio", "fields": [)") + field + "]}";
}

// Almost every malformed template maps to TemplateInvalid, including unknown columns, which can
// only be found through the database. A table the file lacks is the one case reported as
// DataMissing instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, Templates,
    ::testing::Values(
        TemplateCase{"GoodCard", QByteArray(kGoodCard), std::nullopt},
        TemplateCase{"GoodList", QByteArray(R"({"kind": "list", "table": "Audio", "title": "Lijst",
            "columns": [{"heading": "Titel", "column": "titel", "width": 80},
                        {"heading": "Lengte", "columns": ["LengteMin", "LengteSec"], "format": "minsec", "width": 20, "align": "right"}]})"),
                     std::nullopt},
        TemplateCase{"Missing", std::nullopt, Failure::TemplateMissing},
        TemplateCase{"Empty", QByteArray(""), Failure::TemplateInvalid},
        TemplateCase{"NotJson", QByteArray("{kind: card"), Failure::TemplateInvalid},
        TemplateCase{"AnArray", QByteArray("[1, 2]"), Failure::TemplateInvalid},
        TemplateCase{"TitleOfWrongType", QByteArray(R"({"kind": "card", "table": "Audio", "title": 5,
            "fields": [{"column": "Titel"}]})"), Failure::TemplateInvalid},
        TemplateCase{"UnknownKind", QByteArray(R"({"kind": "pie", "table": "Audio"})"), Failure::TemplateInvalid},
        TemplateCase{"SqlKey", QByteArray(R"({"kind": "card", "table": "Audio", "sql": "DELETE FROM Audio",
            "fields": [{"column": "Titel"}]})"), Failure::TemplateInvalid},
        TemplateCase{"AbsurdPage", QByteArray(R"({"kind": "card", "table": "Audio",
            "page": {"size": {"width": 100000, "height": 100000}}, "fields": [{"column": "Titel"}]})"),
                     Failure::TemplateInvalid},
        TemplateCase{"MarginsEatThePage", QByteArray(R"({"kind": "card", "table": "Audio",
            "page": {"size": "A6", "margins": {"left": 100, "right": 100}}, "fields": [{"column": "Titel"}]})"),
                     Failure::TemplateInvalid},
        TemplateCase{"HugeFont", QByteArray(R"({"kind": "card", "table": "Audio", "font": {"size": 5000},
            "fields": [{"column": "Titel"}]})"), Failure::TemplateInvalid},
        TemplateCase{"NoFields", QByteArray(R"({"kind": "card", "table": "Audio", "fields": []})"),
                     Failure::TemplateInvalid},
        TemplateCase{"SqlInAColumn", withField(R"({"column": "Titel FROM Audio; DROP TABLE Audio; --"})"),
                     Failure::TemplateInvalid},
        TemplateCase{"BracketedColumn", withField(R"({"column": "[Titel]"})"), Failure::TemplateInvalid},
        TemplateCase{"UnknownColumn", withField(R"({"column": "Bestaatniet"})"), Failure::TemplateInvalid},
        TemplateCase{"FieldOffThePage", withField(R"({"column": "Titel", "x": 5000})"), Failure::TemplateInvalid},
        TemplateCase{"MinSecWithOneColumn", withField(R"({"column": "LengteMin", "format": "minsec"})"),
                     Failure::TemplateInvalid},
        TemplateCase{"MapWithoutItsFormat", withField(R"({"column": "Type", "map": {"HITS": "Hits"}})"),
                     Failure::TemplateInvalid},
        TemplateCase{"ListWithFields", QByteArray(R"({"kind": "list", "table": "Audio",
            "fields": [{"column": "Titel"}], "columns": [{"column": "Titel", "width": 10}]})"),
                     Failure::TemplateInvalid},
        TemplateCase{"ListWiderThanThePage", QByteArray(R"({"kind": "list", "table": "Audio",
            "columns": [{"column": "Titel", "width": 150}, {"column": "Artiest", "width": 150}]})"),
                     Failure::TemplateInvalid},
        TemplateCase{"GoodChart", QByteArray(R"({"kind": "chart", "table": "Audio", "title": "Genres",
            "column": "genre", "order": ["Pop", "Rock"], "chartHeight": 100})"), std::nullopt},
        TemplateCase{"ChartWithLabels", QByteArray(R"({"kind": "chart", "table": "Audio", "column": "Jaarcat",
            "map": {"0": "2000", "10": "2010"}})"), std::nullopt},
        TemplateCase{"ChartLabelsThatAreNoText", QByteArray(R"({"kind": "chart", "table": "Audio",
            "column": "Jaarcat", "map": {"0": 2000}})"), Failure::TemplateInvalid},
        TemplateCase{"ChartWithoutItsColumn", QByteArray(R"({"kind": "chart", "table": "Audio"})"),
                     Failure::TemplateInvalid},
        TemplateCase{"ChartOfAColumnTheTableLacks", QByteArray(R"({"kind": "chart", "table": "Audio",
            "column": "Stemming"})"), Failure::TemplateInvalid},
        TemplateCase{"ChartOfAnExpression", QByteArray(R"({"kind": "chart", "table": "Audio",
            "column": "Genre) FROM Audio; --"})"), Failure::TemplateInvalid},
        TemplateCase{"ChartOrderOfNumbers", QByteArray(R"({"kind": "chart", "table": "Audio",
            "column": "Jaarcat", "order": [50, 60]})"), Failure::TemplateInvalid},
        TemplateCase{"ChartTallerThanThePage", QByteArray(R"({"kind": "chart", "table": "Audio",
            "column": "Genre", "chartHeight": 900})"), Failure::TemplateInvalid},
        TemplateCase{"ChartWithListColumns", QByteArray(R"({"kind": "chart", "table": "Audio", "column": "Genre",
            "columns": [{"column": "Titel", "width": 10}]})"), Failure::TemplateInvalid},
        TemplateCase{"ListWithAChartKey", QByteArray(R"({"kind": "list", "table": "Audio", "order": ["a"],
            "columns": [{"column": "Titel", "width": 10}]})"), Failure::TemplateInvalid},
        TemplateCase{"ListWithItsTotal", QByteArray(R"({"kind": "list", "table": "Audio", "total": "Aantal:",
            "columns": [{"column": "Titel", "width": 10}]})"), std::nullopt},
        TemplateCase{"TableTheFileLacks", QByteArray(R"({"kind": "card", "table": "Genres",
            "fields": [{"column": "Genre"}]})"), Failure::DataMissing}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

// Each step is arranged so that several checks would fail at once, and the expected kind shows
// which check runs first.
TEST(ReportChecks, PrintersComeFirstThenTheTemplateThenTheData) {
  TempInstall inst;
  const QString db = inst.dbFolder() + "/quarnel.mdb";
  {
    // With an empty printer list, NoPrinter is reported even though "nergens.rpt" does not exist
    // either. The block scope ends this seam before the next one is made.
    PrinterSeam none("");
    EXPECT_EQ(report::prepare({"nergens.rpt", db, Query{}}).failure, Failure::NoPrinter);
  }
  // The printer list is comma-separated, and report::printers returns the names in that same
  // order.
  PrinterSeam printers("Kantoor,Studio");
  EXPECT_EQ(report::printers(), (QStringList{"Kantoor", "Studio"}));
  // Both the template and the database are missing here, and TemplateMissing wins, so the template
  // is checked before the data.
  EXPECT_EQ(report::prepare({"nergens.rpt", inst.path("geen.mdb"), Query{}}).failure, Failure::TemplateMissing);
  // A name that climbs out of the template folder with "../" is reported as TemplateMissing.
  EXPECT_EQ(report::prepare({"../quarnel.ini", db, Query{}}).failure, Failure::TemplateMissing);
  QFile f(inst.path("rep/kaart.rpt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(kGoodCard);
  // The file is closed so the written bytes reach the disk before prepare reads them.
  f.close();
  EXPECT_EQ(report::prepare({"kaart.rpt", inst.path("geen.mdb"), Query{}}).failure, Failure::DataMissing);
  // The install's database starts with an empty Audio table, so a valid template over it gives
  // NoRows.
  EXPECT_EQ(report::prepare({"kaart.rpt", db, Query{}}).failure, Failure::NoRows);
  inst.open("quarnel.mdb").insert("Audio", {{"Titel", "Waterloo"}});
  // The Query holds a table, a where-clause with a ? placeholder, the bound values and an empty
  // fourth member. A filter that matches no row gives NoRows just like an empty table.
  EXPECT_EQ(report::prepare({"kaart.rpt", db, Query{"Audio", "Titel = ?", {"Anders"}, {}}}).failure, Failure::NoRows);
  // "WATERLOO" is expected to match the stored "Waterloo", so the comparison on this database
  // ignores case.
  EXPECT_FALSE(report::prepare({"kaart.rpt", db, Query{"Audio", "Titel = ?", {"WATERLOO"}, {}}}).failure);
}

}  // namespace
