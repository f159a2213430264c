#include "catalogreader/JetTable.h"

#include "CoreTestSupport.h"
#include "HangingReaderSeam.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString fixture(const char* relative) { return QStringLiteral(QUARNEL_FIXTURES "/catalogues/") + relative; }

QList<Row> readAll(JetTable& t) {
  QList<Row> rows;
  Row r;
  while (t.next(r)) rows << r;
  return rows;
}

TEST(JetTable, ReadsTheOldCatalogueWithValuesByTheirType) {
  JetTable t(fixture("old-cd/kelvasto/kelvasto.mdb"), "TRACKS", {"ARTIEST", "Titel", "jaartal", "M1", "NA", "path", "type"});
  ASSERT_EQ(t.count(), 5);
  const QList<Row> rows = readAll(t);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].value("ARTIEST").toString(), "Marble Arch ");  // blanks as stored
  EXPECT_EQ(rows[0].value("jaartal"), QVariant(1984LL));
  EXPECT_EQ(rows[0].value("M1"), QVariant(-1));
  EXPECT_EQ(rows[0].value("NA"), QVariant(0));
  EXPECT_EQ(rows[0].value("path").toString(), "\\kelvasto\\1980\\nighttrain.mp2");
  EXPECT_EQ(rows[2].value("artiest").toString(), QString::fromUtf8("Édith Lambrecht"));
  EXPECT_EQ(rows[2].value("titel").toString(), QString::fromUtf8("Chanson d'été"));
  // The mostly empty row: Null and "" are both Null.
  EXPECT_TRUE(rows[4].value("jaartal").isNull());
  EXPECT_TRUE(rows[4].value("type").isNull());
  Row after;
  EXPECT_FALSE(t.next(after));  // stays at its end
}

TEST(JetTable, ReadsTheNewCatalogueIncludingRealsAndMemos) {
  JetTable t(fixture("new-cd/index.mdb"), "Audio", {"artiest", "bpm", "Comment", "Afterpromo", "stem"});
  ASSERT_EQ(t.count(), 3);
  const QList<Row> rows = readAll(t);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_DOUBLE_EQ(rows[0].value("bpm").toDouble(), 121.5);
  EXPECT_EQ(rows[0].value("Comment").toString(), "remaster 2001");
  EXPECT_EQ(rows[0].value("Afterpromo"), QVariant(-1));
  EXPECT_EQ(rows[1].value("artiest").toString(), "  Kite  ");
  EXPECT_TRUE(rows[1].value("stem").isNull());
}

// A NUL inside a text is part of the value: a path that holds one must reach
// the check that refuses it whole, not cut short at the NUL (where it could
// name another file on the medium). In the old format (Windows-1252, one
// byte a character) and in the new (UTF-16, stored uncompressed when the text
// holds a NUL).
TEST(JetTable, ATextKeepsANulInsideIt) {
  QTemporaryDir dir;
  const QString old = dir.filePath("kelvasto.mdb"), fresh = dir.filePath("index.mdb");
  ASSERT_TRUE(QFile::copy(fixture("old-cd/kelvasto/kelvasto.mdb"), old));
  ASSERT_TRUE(QFile::copy(fixture("new-cd/index.mdb"), fresh));
  ASSERT_TRUE(replaceOnce(old, "\\1950\\lasttrain.mp2", QByteArray("\\1950\\l\0sttrain.mp2", 19)));
  // "pop\nighttrain.mp3", compressed, becomes "pop\s" NUL ".mp3" in UTF-16: as many bytes.
  ASSERT_TRUE(replaceOnce(fresh, "\xFF\xFEpop\\nighttrain.mp3",
                          QByteArray("p\0o\0p\0\\\0s\0\0\0.\0m\0p\0" "3\0", 20)));

  JetTable t(old, "Tracks", {"artiest", "path"});
  const QList<Row> rows = readAll(t);
  ASSERT_EQ(rows.size(), 5);
  QStringList paths;
  for (const Row& r : rows) paths << r.value("path").toString();
  EXPECT_TRUE(paths.contains(QString::fromUtf16(u"\\kelvasto\\1950\\l\0sttrain.mp2", 28))) << paths.join('|').toStdString();
  EXPECT_TRUE(paths.contains("\\kelvasto\\1980\\nighttrain.mp2"));  // the others as they were

  JetTable n(fresh, "Audio", {"path", "artiest"});
  QStringList newPaths;
  for (const Row& r : readAll(n)) newPaths << r.value("path").toString();
  EXPECT_TRUE(newPaths.contains(QString::fromUtf16(u"pop\\s\0.mp3", 10))) << newPaths.join('|').toStdString();
  EXPECT_TRUE(newPaths.contains("pop\\sky.mp3"));
}

// Damaged or foreign files end in an error of their kind; none may take the
// program down (the two patched bytes once crashed the library).
TEST(JetTable, RefusesWhatIsNoReadableCatalogue) {
  QTemporaryDir dir;
  auto patched = [&](const char* from, qint64 offset, char byte) {
    QFile in(fixture(from));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    data[offset] = byte;
    const QString path = dir.path() + "/" + QString::number(offset) + ".mdb";
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
  };
  struct Case {
    const char* name;
    QString file;
    const char* table;
    QStringList columns;
    JetErrorKind kind;
  } cases[] = {
      {"plain text", fixture("damaged/kelvasto.mdb"), "Tracks", {"artiest"}, JetErrorKind::NotJet},
      {"cut off", fixture("damaged/index.mdb"), "Audio", {"artiest"}, JetErrorKind::NotJet},
      {"missing file", dir.path() + "/none.mdb", "Audio", {"artiest"}, JetErrorKind::NotJet},
      {"other table", fixture("new-cd/index.mdb"), "Tracks", {"artiest"}, JetErrorKind::MissingTable},
      {"missing column", fixture("old-cd/kelvasto/kelvasto.mdb"), "Tracks", {"artiest", "cue"},
       JetErrorKind::MissingColumn},
      {"catalogue page", patched("old-cd/kelvasto/kelvasto.mdb", 4131, char(95)), "Tracks", {"artiest"},
       JetErrorKind::Damaged},
      {"data page map", patched("new-cd/index.mdb", 98359, char(204)), "Audio", {"artiest"},
       JetErrorKind::Damaged},
      // The system table's page map unreadable: refused before libmdb walks it (and crashes).
      {"system table page map", QStringLiteral(QUARNEL_FUZZ_CORPUS "/catalogue/found-system-table-without-page-map"),
       "Tracks", {"artiest"}, JetErrorKind::Damaged},
  };
  for (const Case& c : cases) {
    try {
      JetTable t(c.file, c.table, c.columns);
      readAll(t);
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JetError& e) {
      EXPECT_EQ(int(e.kind()), int(c.kind)) << c.name << ": " << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QFileInfo(c.file).fileName())) << c.name;
    }
  }
}

// libmdb's own settings in the user's environment change nothing: the text
// of a catalogue decodes the same for every user.
TEST(JetTable, TextDecodesTheSameWhateverLibmdbSettingsTheEnvironmentHolds) {
  struct Setting {
    const char* name;
    const char* value;
  } settings[] = {{"MDBICONV", "ISO-8859-1"}, {"MDB_JET3_CHARSET", "CP1251"}, {"MDBOPTS", "debug_all"}};
  for (const Setting& set : settings) {
    SCOPED_TRACE(set.name);
    qputenv(set.name, set.value);
    const auto unset = qScopeGuard([&] { qunsetenv(set.name); });
    JetTable old(fixture("old-cd/kelvasto/kelvasto.mdb"), "Tracks", {"artiest", "Titel"});  // Jet 3, Windows-1252
    const QList<Row> oldRows = readAll(old);
    ASSERT_EQ(oldRows.size(), 5);
    EXPECT_EQ(oldRows[2].value("artiest").toString(), QString::fromUtf8("Édith Lambrecht"));
    EXPECT_EQ(oldRows[2].value("Titel").toString(), QString::fromUtf8("Chanson d'été"));
    JetTable fresh(fixture("new-cd/index.mdb"), "Audio", {"artiest"});  // Jet 4
    const QList<Row> newRows = readAll(fresh);
    ASSERT_EQ(newRows.size(), 3);
    EXPECT_TRUE(newRows[2].value("artiest").toString().contains(QString::fromUtf8("Édith")))
        << newRows[2].value("artiest").toString().toStdString();
  }
}

// A reader that hangs (a loop in a damaged file) is awaited in slices, with
// the caller's hook between them, until its silence counts as damage; the
// hook may give the reading up before.
TEST(JetTable, AHangingReaderIsAwaitedInSlicesAndEndsAsADamagedFile) {
  const HangingReaderSeam hanging(600);
  const QString file = fixture("new-cd/index.mdb");

  int calls = 0;
  QElapsedTimer t;
  t.start();
  try {
    JetTable table(file, "Audio", {"artiest"}, [&] {
      ++calls;
      return true;
    });
    ADD_FAILURE() << "read without error";
  } catch (const JetError& e) {
    EXPECT_EQ(int(e.kind()), int(JetErrorKind::Damaged)) << e.message().toStdString();
  }
  EXPECT_GE(t.elapsed(), 550);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_GE(calls, 10) << "the hook ran while the reader was silent";

  calls = 0;
  try {
    JetTable table(file, "Audio", {"artiest"}, [&] { return ++calls < 3; });
    ADD_FAILURE() << "read without error";
  } catch (const JetError& e) {
    EXPECT_EQ(int(e.kind()), int(JetErrorKind::GivenUp));
  }
  EXPECT_EQ(calls, 3);
}

}  // namespace
