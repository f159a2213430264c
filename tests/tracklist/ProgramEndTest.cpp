// The list refreshed just before the program ends: the ids of the refresh are
// due to be read while the application goes, and the program still ends
// cleanly, whether its event loop ended first or the application object just
// went (as at a test's end), with the list window open or closed. Each case
// runs the program in a process of its own (list_at_program_end), whose end
// takes longer than the list waits before it reads.
#include "CaseNames.h"
#include "ListFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <ostream>

namespace {

struct EndCase {
  const char* how;  // list_at_program_end's HOW
  int delayMs;      // from the refresh to the end
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.how << ' ' << c.delayMs << " ms after the refresh"; }

class ProgramEnd : public ListFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, EndsCleanly) {
  db_.transaction([&] {
    for (int i = 0; i < 500; ++i) addTrack(QStringLiteral("Artiest %1").arg(i), QStringLiteral("Titel %1").arg(i));
  });
  // Each end is a race in time: a few runs of it.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(LIST_AT_PROGRAM_END),
                  {install_->programFolder(), QString::fromLatin1(GetParam().how), QString::number(GetParam().delayMs)});
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string said = program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal\n" << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(RefreshThenEnd, ProgramEnd,
                         ::testing::Values(EndCase{"destroyed", 0}, EndCase{"destroyed", 30}, EndCase{"quit", 0},
                                           EndCase{"quit", 30}, EndCase{"closed", 0}, EndCase{"closed", 30}),
                         ReadableName());

}  // namespace
