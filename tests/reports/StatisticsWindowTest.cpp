// The statistics window as the main toolbar opens it: each graph counted over
// the whole track table (groups without regard to case under their most
// frequent spelling, the tracks without a value or with blanks only last, the
// year categories in their era order and named as years), printed through the
// seam; a new preview every click; the choice kept while the window stays;
// no printer; a damaged database or template showing nothing.
#include "PrintFixture.h"

#include "reports/StatisticsWindow.h"
#include "widgets/WindowRegistry.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Sixteen tracks: genre, year category, language, tempo (nullptr: no value).
struct Track {
  const char* genre;
  std::optional<int> jaarcat;
  const char* taal;
  const char* tempo;
};

const Track kTracks[] = {
    {"Rock", 80, "Nederlands", "Snel"},
    {"Rock", 80, "Nederlands", "Snel"},
    {"ROCK", 0, "Engels", "snel"},
    {"rock", 50, "Engels", "Medium"},
    {"Pop", 20, "Engels", "Traag"},
    {"Pop", 30, "Frans", "Medium"},
    {"Pop", 60, "Frans", nullptr},
    {"Chanson Française", 90, "Nederlands", "  "},  // blanks only: no value
    {"CHANSON FRANÇAISE", 10, "Nederlands", "Snel"},
    {"Chanson Française", 70, "Engels", "Medium"},
    {"Jazz", std::nullopt, "Engels", "Traag"},
    {nullptr, 80, "Nederlands", "Snel"},
    {nullptr, 0, " ", "Snel"},
    {nullptr, std::nullopt, nullptr, "Medium"},
    {"   ", 70, "Italiaans", "Medium"},
    {"", 10, "Italiaans", "Traag"},
};

QVariant text(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); }

struct Graph {
  const char* name;
  const char* option;
  const char* title;
  std::vector<std::pair<const char*, int>> lines;  // the table under the bars, "Totaal" last
};

void PrintTo(const Graph& g, std::ostream* os) { *os << g.name; }

// The table's lines as the PDF gives them: a label, blanks, a count; the
// table ends the page, so its lines are the last such lines of the text.
std::vector<std::pair<QString, int>> tableLines(const QString& pdf, size_t count) {
  static const QRegularExpression line(QStringLiteral("^\\s*(\\S.*?)\\s{2,}(\\d+)\\s*$"));
  std::vector<std::pair<QString, int>> all;
  for (const QString& l : pdf.split(QLatin1Char('\n'))) {
    const auto m = line.match(l);
    if (m.hasMatch()) all.emplace_back(m.captured(1), m.captured(2).toInt());
  }
  if (all.size() > count) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(count));
  return all;
}

class Statistics : public PrintFixture {
 protected:
  void addTracks() {
    db_.transaction([&] {
      int n = 0;
      for (const Track& t : kTracks) {
        Row r{{"Genre", text(t.genre)}, {"Taal", text(t.taal)}, {"Tempo", text(t.tempo)}};
        r.set("Jaarcat", t.jaarcat ? QVariant(*t.jaarcat) : QVariant(QMetaType::fromType<int>()));
        addTrack(QStringLiteral("Artiest %1").arg(++n), "Titel", r);
      }
    });
  }
  // Clicks cmdStat; returns the preview it opened, or nullptr.
  QWidget* generate(StatisticsWindow* w) {
    const auto before = previews();
    click(w, "cmdStat");
    for (QWidget* p : previews())
      if (!before.contains(p)) return p;
    return nullptr;
  }
};

class StatisticsGraphs : public Statistics, public ::testing::WithParamInterface<Graph> {};

TEST_P(StatisticsGraphs, CountEveryTrackPerCaseBlindValueWithTheUnknownLast) {
  const Graph& g = GetParam();
  addTracks();
  StatisticsWindow* w = openStats();
  ASSERT_NE(w, nullptr);
  choose(w, g.option);
  QWidget* preview = generate(w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), QString::fromUtf8(g.title));
  const QString pdf = printPreview(preview);
  EXPECT_TRUE(pdf.contains(QString::fromUtf8(g.title)));
  const auto lines = tableLines(pdf, g.lines.size());
  ASSERT_EQ(lines.size(), g.lines.size()) << pdf.toStdString();
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].first, QString::fromUtf8(g.lines[i].first)) << "line " << i << "\n" << pdf.toStdString();
    EXPECT_EQ(lines[i].second, g.lines[i].second) << g.lines[i].first;
  }
  EXPECT_TRUE(messages_->asked().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsGraphs,
    ::testing::Values(
        Graph{"YearCategories", "optJaar", "Jaarcategorieën",
              {{"50", 1}, {"60", 1}, {"70", 2}, {"80", 3}, {"90", 1}, {"2000", 2}, {"2010", 2}, {"2020", 1}, {"30", 1},
               {"(geen)", 2}, {"Totaal", 16}}},
        Graph{"Languages", "optTaal", "Talen",
              {{"Engels", 5}, {"Nederlands", 5}, {"Frans", 2}, {"Italiaans", 2}, {"(geen)", 2}, {"Totaal", 16}}},
        Graph{"Genres", "optGenre", "Genres",
              {{"Rock", 4}, {"Chanson Française", 3}, {"Pop", 3}, {"Jazz", 1}, {"(geen)", 5}, {"Totaal", 16}}},
        Graph{"Tempos", "optTempo", "Tempo's",
              {{"Snel", 6}, {"Medium", 5}, {"Traag", 3}, {"(geen)", 2}, {"Totaal", 16}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Statistics, TheBarsAreLabelledWithWholeWords) {
  // Eight languages, the longest of them too wide to lie flat under its bar.
  const char* const languages[] = {"Nederlands", "Engels", "Frans", "Duits",
                                   "Italiaans", "Spaans", "Instrumentaal", "Vlaams"};
  db_.transaction([&] {
    int n = 0;
    for (const char* taal : languages)
      for (int i = 0; i < 3; ++i) addTrack(QStringLiteral("Artiest %1").arg(++n), "Titel", Row{{"Taal", taal}});
  });
  StatisticsWindow* w = openStats();
  choose(w, "optTaal");
  QWidget* preview = generate(w);
  ASSERT_NE(preview, nullptr);
  const QString pdf = printPreview(preview);
  // Each language stands whole under its bar and in the table beneath.
  for (const char* taal : languages)
    EXPECT_EQ(pdf.count(QString::fromUtf8(taal)), 2) << taal << "\n" << pdf.toStdString();
  EXPECT_FALSE(pdf.contains("...") || pdf.contains(QChar(0x2026))) << pdf.toStdString();
}

TEST_F(Statistics, EachClickANewPreviewAndTheChoiceLastsWhileTheWindowIsOpen) {
  addTracks();
  StatisticsWindow* w = openStats();
  EXPECT_EQ(w->windowTitle(), "Statistieken");
  EXPECT_TRUE(w->findChild<QRadioButton*>("optJaar")->isChecked());
  // From the keyboard: the arrows move through the options, Tab goes on to
  // the button, Space runs the graph.
  focusOn(w->findChild<QRadioButton*>("optJaar"));
  QTest::keyClick(w->findChild<QRadioButton*>("optJaar"), Qt::Key_Down);
  QTest::keyClick(w->findChild<QRadioButton*>("optTaal"), Qt::Key_Down);
  EXPECT_TRUE(w->findChild<QRadioButton*>("optGenre")->isChecked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* stat = w->findChild<QPushButton*>("cmdStat");
  ASSERT_EQ(QApplication::focusWidget(), stat);
  QTest::keyClick(stat, Qt::Key_Space);
  QTest::keyClick(stat, Qt::Key_Space);
  ASSERT_EQ(previews().size(), 2);
  for (QWidget* p : previews()) EXPECT_EQ(p->windowTitle(), "Genres");

  EXPECT_EQ(openStats(), w);  // brought forward
  EXPECT_TRUE(w->findChild<QRadioButton*>("optGenre")->isChecked());
  click(w, "cmdStop");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(WindowRegistry::instance().isLoaded("frmStat"));
  w = openStats();
  EXPECT_TRUE(w->findChild<QRadioButton*>("optJaar")->isChecked());
  EXPECT_EQ(generate(w)->windowTitle(), QString::fromUtf8("Jaarcategorieën"));
}

TEST_F(Statistics, WithoutAPrinterEveryClickWarns) {
  addTracks();
  printers_ = std::make_unique<PrinterSeam>("");
  StatisticsWindow* w = openStats();
  click(w, "cmdStat");
  click(w, "cmdStat");
  ASSERT_EQ(messages_->asked().size(), 2u);
  for (const msg::Asked& m : messages_->asked()) {
    EXPECT_EQ(m.text, "Er is geen printer geinstalleerd");
    EXPECT_EQ(m.title, "Waarschuwing");
    EXPECT_EQ(m.icon, msg::Icon::Exclamation);
  }
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("frmStat"));
}

TEST_F(Statistics, AGraphOnlyReadsTheTrackDatabase) {
  addTracks();
  db_.close();
  // A station's file kept with a rollback journal: a connection that could
  // write would turn it to its own mode; a reader leaves every byte.
  const QString tracks = install_->dbFolder() + "/quarnel.mdb";
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "journal-mode");
    raw.setDatabaseName(tracks);
    ASSERT_TRUE(raw.open());
    QSqlQuery q(raw);
    ASSERT_TRUE(q.exec("PRAGMA journal_mode=DELETE") && q.next());
    ASSERT_EQ(q.value(0).toString(), "delete");
    q.finish();
    raw.close();
  }
  QSqlDatabase::removeDatabase("journal-mode");
  auto bytes = [&] {
    QFile f(tracks);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  ASSERT_FALSE(before.isEmpty());
  StatisticsWindow* w = openStats();
  for (const char* option : {"optJaar", "optTaal", "optGenre", "optTempo"}) {
    choose(w, option);
    ASSERT_NE(generate(w), nullptr) << option;
  }
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  closePreviews();
  EXPECT_TRUE(bytes() == before) << "the track database was written";
  EXPECT_FALSE(QFile::exists(tracks + "-wal"));
}

// On a network folder an open read of quarnel.mdb holds every other
// connection's commit off: with a graph's preview open, another station's
// write commits at once, and so does this station's own.
class StatisticsOnANetworkFolder : public Statistics {
 protected:
  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_F(StatisticsOnANetworkFolder, AnOpenPreviewHoldsNoWriteOff) {
  addTracks();
  const qint64 first = db_.scalar("SELECT MIN(id) FROM Audio").toLongLong();
  StatisticsWindow* w = openStats();
  for (const char* option : {"optJaar", "optGenre"}) {
    choose(w, option);
    ASSERT_NE(generate(w), nullptr) << option;
  }
  const QString tracks = install_->dbFolder() + "/quarnel.mdb";
  EXPECT_EQ(writeWithoutWaiting(tracks, "UPDATE Audio SET Genre = 'Jazz' WHERE id = ?", {first}).toStdString(), "");
  db_.update("Audio", "id", first, {{"Taal", "Frans"}});  // waits as long as the program's writes wait
  const Row stored = *db_.first(Query{"Audio", "id = ?", {first}, {}});
  EXPECT_EQ(stored.text("Genre"), "Jazz");
  EXPECT_EQ(stored.text("Taal"), "Frans");
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
}

struct Broken {
  const char* name;
  enum { DamagedDatabase, MissingDatabase, MissingTemplate, TemplateWithScript, EmptyTable } kind;
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.name; }

class StatisticsBroken : public Statistics, public ::testing::WithParamInterface<Broken> {};

TEST_P(StatisticsBroken, ShowsNothingAndTheWindowGoesOn) {
  const Broken c = GetParam();
  if (c.kind != Broken::EmptyTable) addTracks();
  db_.close();
  const QString tracks = install_->dbFolder() + "/quarnel.mdb";
  const QString jaar = install_->path("rep/quarnel-jaar.rpt");
  switch (c.kind) {
    case Broken::DamagedDatabase: {
      QFile f(tracks);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      f.seek(100);
      f.write(QByteArray(8192, '\xff'));
      break;
    }
    case Broken::MissingDatabase: QFile::remove(tracks); break;
    case Broken::MissingTemplate: QFile::remove(jaar); break;
    case Broken::TemplateWithScript: {
      QFile f(jaar);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(R"({"kind": "chart", "table": "Audio", "column": "Jaarcat", "sql": "DELETE FROM Audio"})");
      break;
    }
    case Broken::EmptyTable: break;
  }
  StatisticsWindow* w = openStats();
  click(w, "cmdStat");
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("frmStat"));
  if (c.kind == Broken::TemplateWithScript)
    EXPECT_EQ(install_->open("quarnel.mdb").scalar("SELECT COUNT(*) FROM Audio").toInt(), 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatisticsBroken,
                         ::testing::Values(Broken{"DamagedDatabase", Broken::DamagedDatabase},
                                           Broken{"MissingDatabase", Broken::MissingDatabase},
                                           Broken{"MissingTemplate", Broken::MissingTemplate},
                                           Broken{"TemplateWithScript", Broken::TemplateWithScript},
                                           Broken{"EmptyTable", Broken::EmptyTable}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
