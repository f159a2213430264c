// The track list opened, refreshed by a search typed, and the program ended at
// once, as a user who searches and closes the program does: the refresh's ids
// are due to be read while the application ends.
//   list_at_program_end PROGRAM_FOLDER HOW DELAY_MS
// HOW: "destroyed" (the application object goes without running its event
// loop, as at a test's end), "quit" (the event loop ends first), "closed" (the
// list window is closed before the application goes). DELAY_MS: the time
// between the refresh and the end.
// Exits 0 when no statement began on the list's reader once the end had
// begun, no SQLite call went to a connection that was closed already and
// (unless the application went with the list window still there, which then
// holds its own) no database file is still open once the application has
// gone; 1, with what happened on stderr, when one did.
#include "core/FileUtility.h"
#include "core/ProcessExit.h"
#include "core/Settings.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/Messages.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <thread>

namespace {

std::atomic_bool failed{false};
std::atomic_bool ending{false};
std::thread::id mainThread;

// SQLite reports a call on a connection it closed as a misuse.
void logged(void*, int code, const char* message) {
  if ((code & 0xff) != SQLITE_MISUSE) return;
  failed = true;
  std::fprintf(stderr, "SQLite: %s\n", message);
}

// Every statement that begins: one on another thread than the program's
// (the list's reader) once the end has begun is a read that should not be.
int traced(unsigned, void*, void*, void* sql) {
  if (ending && std::this_thread::get_id() != mainThread) {
    failed = true;
    std::fprintf(stderr, "read at the end: %s\n", static_cast<const char*>(sql));
  }
  return 0;
}
int traceEvery(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, nullptr);
  return SQLITE_OK;
}

// The end has begun: the event loop ended (connected after the list opened,
// so this runs after what the list does then), or the application object's
// destruction has come past the point where Qt closed the connections (added
// before any connection opened, so this runs after that).
void markEnding() { ending = true; }

// Added before any connection is opened, so it runs after Qt's SQL module has
// closed them as the application goes: the rest of an end that takes a while
// (many windows, a busy machine), longer than the list waits before a read.
void slowEnd() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  qAddPostRoutine(slowEnd);
  qAddPostRoutine(markEnding);
  const QStringList args = QApplication::arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: list_at_program_end PROGRAM_FOLDER destroyed|quit|closed DELAY_MS\n");
    return 2;
  }
  const QString folder = args[1];
  const QString how = args[2];
  fileutil::setProgramFolder(folder);
  settings() = readSettings(folder + QStringLiteral("/quarnel.ini"), folder);
  msg::setTestHandler([](const msg::Asked& asked) {
    std::fprintf(stderr, "message: %s\n", qPrintable(asked.text));
    return msg::Reply{};
  });
  defineTrackListWindows();

  QWidget* list = WindowRegistry::instance().show(wnd::kList);
  auto* search = list ? list->findChild<QLineEdit*>(QStringLiteral("txtFast")) : nullptr;
  if (!search) return 3;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, markEnding);
  QApplication::processEvents();
  search->setFocus();
  QTest::keyClick(search, 'a');
  std::this_thread::sleep_for(std::chrono::milliseconds(args[3].toInt()));

  if (how == QLatin1String("closed")) {
    WindowRegistry::instance().closeAll();
  } else if (how == QLatin1String("quit")) {
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    QApplication::exec();
  } else if (how != QLatin1String("destroyed")) {
    return 2;
  }
  return 0;
}

// A connection left open when the application has gone (one Qt could not
// close) holds its database file, and its write-ahead log, to the process's
// end. (A window that the application outlives holds its own.)
void expectNoDatabaseOpen() {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
    if (target.contains(QLatin1String(".mdb"))) {
      failed = true;
      std::fprintf(stderr, "still open after the application went: %s\n", qPrintable(target));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  mainThread = std::this_thread::get_id();
  sqlite3_config(SQLITE_CONFIG_LOG, logged, nullptr);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEvery));
  const int code = run(argc, argv);
  if (argc == 4 && std::strcmp(argv[2], "destroyed") != 0) expectNoDatabaseOpen();
  exitAfterApplication(code == 0 && failed ? 1 : code);
}
