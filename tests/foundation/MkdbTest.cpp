// quarnel-mkdb, the tool that makes empty databases for a new installation:
// a command line it does not understand prints its usage and makes nothing.
#include "CaseNames.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stays -1 unless the tool ended normally, so a crash is never mistaken for exit code 0 or 2.
struct ToolRun {
  int exitCode = -1;
  QString out, err;
};

// Runs the built tool, at the path given by QUARNEL_MKDB_FILE, from the given working folder and
// waits up to 30 seconds. Returns the exit code (-1 for a crash) and both output streams as UTF-8.
ToolRun mkdb(const QString& workingFolder, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(workingFolder);
  p.start(QStringLiteral(QUARNEL_MKDB_FILE), args);
  p.waitForFinished(30000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// Gathers every entry below the folder, hidden ones included and recursing into subfolders, as
// paths relative to the folder. An empty list therefore means the tool made nothing.
QStringList everythingIn(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
  return found;
}

struct LineCase {
  const char* name;
  QStringList args;
  int exitCode;
  bool usageOnStdout;  // asked for (--help); otherwise on stderr
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class MkdbCommandLine : public ::testing::TestWithParam<LineCase> {};

// Help lines exit with 0 and all other rejected lines with 2. The entries are joined into one
// string and compared with "", so a failure shows exactly what was created.
TEST_P(MkdbCommandLine, PrintsTheUsageAndMakesNothing) {
  QTemporaryDir here;
  const LineCase& c = GetParam();
  const ToolRun run = mkdb(here.path(), c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
  const QString usage = c.usageOnStdout ? run.out : run.err;
  EXPECT_TRUE(usage.contains("usage: quarnel-mkdb FOLDER")) << usage.toStdString();
  EXPECT_FALSE(run.out.contains("created")) << run.out.toStdString();
  EXPECT_EQ(everythingIn(here.path()).join(" ").toStdString(), "");
}

// "--help" wins even when it comes after a folder and options, while a bad line anywhere stops the
// tool.
INSTANTIATE_TEST_SUITE_P(
    Lines, MkdbCommandLine,
    ::testing::Values(LineCase{"help", {"--help"}, 0, true}, LineCase{"short help", {"-h"}, 0, true},
                      LineCase{"help after a folder", {"db", "--ini", "prog", "--help"}, 0, true},
                      LineCase{"nothing", {}, 2, false}, LineCase{"unknown option", {"--version"}, 2, false},
                      LineCase{"unknown option after the folder", {"db", "--force"}, 2, false},
                      LineCase{"second folder", {"db", "other"}, 2, false},
                      LineCase{"ini without its folder", {"db", "--ini"}, 2, false},
                      LineCase{"ini followed by an option", {"db", "--ini", "--export", "x"}, 2, false},
                      LineCase{"work without its folder", {"--work"}, 2, false},
                      LineCase{"work with two folders", {"--work", "a", "b"}, 2, false}),
    ReadableName());

// "prog" is made beforehand for the settings file, while the database folder "db" and the export
// folder "uit" do not exist until the tool runs. The tool makes the four databases,
// prog/quarnel.ini and "uit".
TEST(Mkdb, MakesTheDatabasesAndTheSettingsFileItIsAskedFor) {
  QTemporaryDir here;
  ASSERT_TRUE(QDir(here.path()).mkdir("prog"));
  const ToolRun run = mkdb(here.path(), {"db", "--ini", "prog", "--export", "uit"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QStringList made = everythingIn(here.path());
  made.sort();
  EXPECT_EQ(made.join(" ").toStdString(),
            "db db/data.mdb db/quarnel.mdb db/quarsync.mdb db/tagbase.mdb prog prog/quarnel.ini uit");
}

}  // namespace
