// The filing rules of both catalogue formats as one table: a catalogue row, the
// performers listed and the tracks held, and what the reading makes of it.
#include "ImportFixture.h"

#include "catalogimport/CatalogueFiler.h"
#include "catalogimport/CatalogueReading.h"
#include "data/Schema.h"

#include <QDate>

using catalogue::Format;

namespace {

const QVariant kNull = QVariant(QMetaType::fromType<QString>());

struct FilingCase {
  const char* name;
  Format format;
  Row row;                       // the catalogue row
  QStringList listed;            // Uitvoerder before
  QList<QPair<QString, QVariant>> held;  // tracks (Artiest, Titel) before
  // Whether the row is expected in the duplicates list (Marker 0) rather than among the new tracks
  // (Marker -1).
  bool duplicate;
  Row expect;                    // work columns to check
  QStringList performersAfter;   // Uitvoerder after
};

void PrintTo(const FilingCase& c, std::ostream* os) { *os << c.name; }

// The fixture supplies install_, addPerformer, addTrack, open, workRows and performers. The case
// is mixed in as a test parameter.
class FilingRules : public ImportFixture, public ::testing::WithParamInterface<FilingCase> {};

TEST_P(FilingRules, FileEachRowIntoItsListWithItsValues) {
  const FilingCase& c = GetParam();
  for (const QString& p : c.listed) addPerformer(p);
  for (const auto& t : c.held) addTrack(t.first, t.second);
  // The work file's name and schema depend on the format: Work for Old, Work2 for New. It is
  // created before the filer and the reading open it.
  const QString work = install_->path("temp/" + catalogue::workFile(c.format));
  schema::createDatabase(work, c.format == Format::Old ? schema::DbFile::Work : schema::DbFile::Work2);
  const Database workDb = Database::open(work);
  // 2024 is the year the New format fills in for a missing jaartal in NewDefaultsForMissingValues.
  CatalogueFiler filer(open("data.mdb"), open("quarnel.mdb"), workDb, c.format, 2024);
  ListedRows rows({c.row});
  const ReadingResult r = fileCatalogue(rows, filer, workDb, {});
  EXPECT_EQ(r.duplicates, c.duplicate ? 1 : 0);

  // Exactly one row must land in the expected list and none in the other. The Marker check then
  // confirms which list it is.
  const QList<Row> filed = workRows(c.format, c.duplicate);
  ASSERT_EQ(filed.size(), 1);
  EXPECT_TRUE(workRows(c.format, !c.duplicate).isEmpty());
  EXPECT_EQ(filed[0].value("Marker"), QVariant(c.duplicate ? 0 : -1));
  // Only the columns named in `expect` are checked. An expected null needs a null value. Otherwise
  // the values are compared as text, so the integer 1984 equals "1984".
  for (int i = 0; i < c.expect.size(); ++i) {
    const QString col = c.expect.columns()[i];
    const QVariant want = c.expect.at(i);
    const QVariant got = filed[0].value(col);
    if (want.isNull())
      EXPECT_TRUE(got.isNull()) << col.toStdString() << " = " << got.toString().toStdString();
    else
      EXPECT_EQ(got.toString(), want.toString()) << col.toStdString();
  }
  EXPECT_EQ(performers(), c.performersAfter);
}

// Old-format catalogue rows name their title column Titel, new-format rows titel (see newRow).
// Extra columns ride in `more`.
Row oldRow(const QVariant& artiest, const QVariant& titel, Row more = {}) {
  more.set("artiest", artiest);
  more.set("Titel", titel);
  return more;
}

Row newRow(const QVariant& artiest, const QVariant& titel, Row more = {}) {
  more.set("artiest", artiest);
  more.set("titel", titel);
  return more;
}

// For the Old format, the cases show several rules. The performer loses trailing spaces but keeps
// a tab, and is matched to a listed performer case-insensitively, accents included. A duplicate
// needs the title to match in case, with blanks around it ignored (a tab is not a blank), and a
// null title matches a held null title. A null or blank performer is filed but never listed. For
// the New format, missing values get defaults, an empty performer or title becomes Onbekend, and
// blanks alone become empty text.
const FilingCase kCases[] = {
    {"OldUnknownPerformerIsAddedTrimmedAndNew", Format::Old,
     oldRow("Marble Arch ", "Night Train", {{"path", "\\kelvasto\\1980\\a.mp2"}, {"jaartal", 1984}}), {},
     {{"Marble Arch", "Night Train"}}, false,
     {{"artiest", "Marble Arch"}, {"titel", "Night Train"}, {"path", "\\kelvasto\\1980\\a.mp2"}, {"jaartal", 1984}},
     {"Marble Arch"}},
    {"OldKnownPerformerInOtherCaseWithHeldTitleIsDuplicate", Format::Old,
     oldRow("marble arch ", " Night Train "), {"MARBLE ARCH"}, {{"MARBLE ARCH", "Night Train"}}, true,
     {{"artiest", "marble arch"}, {"titel", " Night Train "}}, {"MARBLE ARCH"}},
    {"OldTitleInOtherCaseIsNew", Format::Old, oldRow("Marble Arch", "NIGHT TRAIN"), {"Marble Arch"},
     {{"Marble Arch", "Night Train"}}, false, {{"titel", "NIGHT TRAIN"}}, {"Marble Arch"}},
    {"OldHeldTitleWithBlanksIsDuplicate", Format::Old, oldRow("Marble Arch", "Night Train"), {"Marble Arch"},
     {{"Marble Arch", "  Night Train  "}}, true, {{"titel", "Night Train"}}, {"Marble Arch"}},
    {"OldTabIsNoBlank", Format::Old, oldRow("Marble Arch", "Night Train\t"), {"Marble Arch"},
     {{"Marble Arch", "Night Train"}}, false, {{"titel", "Night Train\t"}}, {"Marble Arch"}},
    {"OldPerformerKeepsItsTab", Format::Old, oldRow("\tKite ", "Sky"), {"Kite"}, {{"Kite", "Sky"}}, false,
     {{"artiest", "\tKite"}}, {"Kite", "\tKite"}},
    {"OldAccentedPerformerInOtherCaseIsKnown", Format::Old, oldRow("Édith Lambrecht", "Chanson d'été"),
     {"ÉDITH LAMBRECHT"}, {{"ÉDITH LAMBRECHT", "Chanson d'été"}}, true, {{"artiest", "Édith Lambrecht"}},
     {"ÉDITH LAMBRECHT"}},
    {"OldNullPerformerIsNewAndNotListed", Format::Old, oldRow(kNull, "Sky"), {}, {{"", "Sky"}}, false,
     {{"artiest", kNull}}, {}},
    {"OldBlankPerformerIsNewAndNotListed", Format::Old, oldRow("   ", "Sky"), {}, {}, false, {{"artiest", ""}}, {}},
    {"OldNullTitleMatchesAHeldNullTitle", Format::Old, oldRow("Kite", kNull), {"Kite"}, {{"Kite", kNull}}, true,
     {{"titel", kNull}}, {"Kite"}},
    {"OldMissingValuesStayMissing", Format::Old,
     oldRow("Kite", "Sky", {{"componist", kNull}, {"jaartal", kNull}, {"type", kNull}, {"M1", -1}, {"Uren", kNull}}),
     {}, {}, false, {{"componist", kNull}, {"jaartal", kNull}, {"type", kNull}, {"M1", -1}, {"Uren", kNull}}, {"Kite"}},
    {"NewDefaultsForMissingValues", Format::New, newRow("Kite", "Sky", {{"M1", 0}, {"Afterpromo", -1}}), {}, {},
     false,
     {{"cdrom", 0}, {"componist", "-"}, {"path", "c:\\"}, {"jaartal", 2024}, {"taal", "Onbekend"},
      {"tempo", "Onbekend"}, {"genre", "Onbekend"}, {"lengtemin", 0}, {"cue", 0}, {"uren", 0}, {"bpm", 0},
      {"mpm", 0}, {"type", "SAFE"}, {"original", "-"}, {"Comment", "-"}, {"field1", 0}, {"field2", "-"},
      {"field5", "-"}, {"M1", 0}, {"M2", kNull}, {"AfterPromo", -1}, {"cdrombackup", 0}},
     {"Kite"}},
    {"NewEmptyPerformerIsOnbekendNewAndNotListed", Format::New, newRow("", "Sky"), {}, {}, false,
     {{"artiest", "Onbekend"}}, {}},
    {"NewBlanksPerformerIsEmptyText", Format::New, newRow("   ", "Sky"), {}, {}, false, {{"artiest", ""}}, {}},
    {"NewEmptyTitleIsOnbekend", Format::New, newRow("Kite", ""), {}, {}, false, {{"titel", "Onbekend"}}, {"Kite"}},
    {"NewTitleKeepsItsBlanks", Format::New, newRow(" Kite ", " Sky "), {"Kite"}, {{"Kite", "Sky"}}, true,
     {{"artiest", "Kite"}, {"titel", " Sky "}, {"jaarcat", 0}, {"cdrombackup", 0}}, {"Kite"}},
    {"NewStoredZerosAndOtherTypesStay", Format::New,
     newRow("Kite", "Sky", {{"jaartal", 0}, {"cue", 0}, {"type", "hits"}, {"field1", "x"}, {"bpm", 121.5}}), {}, {},
     false, {{"jaartal", 0}, {"cue", 0}, {"type", "hits"}, {"field1", "x"}, {"bpm", 121.5}}, {"Kite"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, FilingRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilingCase>& i) { return std::string(i.param.name); });

// A whole reading against the lists an earlier one left.
class Readings : public ImportFixture {
 protected:
  // Each test gets one Old-format work file; every read builds a fresh filer on it.
  void SetUp() override {
    ImportFixture::SetUp();
    const QString work = install_->path("temp/work.mdb");
    schema::createDatabase(work, schema::DbFile::Work);
    work_ = Database::open(work);
  }
  ReadingResult read(CatalogueRows& rows, const ReadingSteps& steps = {}) {
    CatalogueFiler filer(open("data.mdb"), open("quarnel.mdb"), work_, Format::Old, 2024);
    return fileCatalogue(rows, filer, work_, steps);
  }
  // Performers cycle through seven names (prefix plus i % 7) while titles stay unique. So 40000
  // rows give 40000 tracks but only 7 performers.
  static QList<Row> someRows(int n, const QString& prefix) {
    QList<Row> rows;
    for (int i = 0; i < n; ++i) rows << oldRow(prefix + QString::number(i % 7), "Titel " + QString::number(i));
    return rows;
  }
  Database work_;
};

TEST_F(Readings, ReadingAgainReplacesTheLists) {
  ListedRows first(someRows(3, "A"));
  read(first);
  ListedRows again(someRows(3, "A"));
  // The second reading of the same three rows leaves three, not six, so a reading replaces the
  // lists. An empty reading then counts 0, is not stopped, and leaves the list empty.
  read(again);
  EXPECT_EQ(workRows(Format::Old, false).size(), 3);
  ListedRows empty({});
  const ReadingResult r = read(empty);
  EXPECT_EQ(r.count, 0);
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(workRows(Format::Old, false).isEmpty());
}

TEST_F(Readings, AFailureOrAStopPartWayLeavesTheListsButKeepsThePerformers) {
  ListedRows first(someRows(2, "A"));
  read(first);
  // With 3 given here, the reading throws JetError after B0 to B2 were listed as performers.
  ListedRows failing(someRows(5, "B"), 3);
  EXPECT_THROW(read(failing), JetError);
  // The lists still hold the first reading's two rows, while the performers the failed reading
  // added stay listed.
  EXPECT_EQ(workRows(Format::Old, false).size(), 2);
  EXPECT_EQ(workRows(Format::Old, false)[0].text("artiest"), "A0");
  EXPECT_EQ(performers(), (QStringList{"A0", "A1", "B0", "B1", "B2"}));

  ListedRows stopped(someRows(5, "C"));
  ReadingSteps steps;
  // Returning false from `filed` stops the reading. filed(1) is true and filed(2) is false, so C0
  // and C1 are filed and listed, and C2 never is.
  steps.filed = [](qint32 filed) { return filed < 2; };
  const ReadingResult r = read(stopped, steps);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(workRows(Format::Old, false)[0].text("artiest"), "A0");
  EXPECT_TRUE(performers().contains("C1"));
  EXPECT_FALSE(performers().contains("C2")) << "a row after the stop is not filed";
}

// 40000 is past the 32767 a signed 16-bit counter holds. Both the count and the last progress
// value must reach it exactly.
TEST_F(Readings, CountsBeyondSixteenBits) {
  const int n = 40000;
  ListedRows rows(someRows(n, "Band "));
  qint32 counted = 0;
  qint32 last = 0;
  ReadingSteps steps;
  steps.counted = [&](qint32 c) { counted = c; };
  steps.filed = [&](qint32 done) {
    last = done;
    return true;
  };
  const ReadingResult r = read(rows, steps);
  EXPECT_EQ(counted, n);
  EXPECT_EQ(last, n);
  EXPECT_EQ(r.newTracks, n);
  EXPECT_EQ(work_.scalar("SELECT COUNT(*) FROM Tracks").toInt(), n);
  EXPECT_EQ(performers().size(), 7);
}

}  // namespace
