// A second work station on the same database folder: this program's editor,
// opened on one track, with a text typed into one of its boxes (the year box,
// the TAG-code box) and saved, as a user at the other station does.
//   other_station_editor PROGRAM_FOLDER TRACK_ID BOX TEXT
// Exits 0 when the save ran without a message; a message is printed and
// answered with its default (no real dialog ever waits).
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/ProcessExit.h"
#include "core/Settings.h"
#include "editor/EditorWindows.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/EditorAccess.h"
#include "widgets/TrackListAccess.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: other_station_editor PROGRAM_FOLDER TRACK_ID BOX TEXT\n");
    return 2;
  }
  const QString folder = args[1];
  fileutil::setProgramFolder(folder);
  settings() = readSettings(folder + QStringLiteral("/quarnel.ini"), folder);
  defineTrackListWindows();  // the list that the station picks the track in
  defineEditorWindows();

  int messages = 0;
  msg::setTestHandler([&messages](const msg::Asked& asked) {
    std::fprintf(stderr, "message: %s\n", qPrintable(asked.text));
    ++messages;
    return msg::Reply{};
  });

  // A pick of the track in the list, then its editor.
  auto* list = WindowRegistry::instance().get<TrackListAccess>(wnd::kList);
  if (!list) return 3;
  showEditor(EditorRequest{args[2].toInt(), list->currentQuery(), list->shownOrder()});
  QWidget* editor = WindowRegistry::instance().window(wnd::kEditor);
  if (!editor) return 3;
  auto* box = editor->findChild<QLineEdit*>(args[3]);
  auto* save = editor->findChild<QToolButton*>(QStringLiteral("cmdSave"));
  if (!box || !save) return 4;
  box->selectAll();
  QTest::keyClicks(box, args[4]);
  QTest::mouseClick(save, Qt::LeftButton);
  WindowRegistry::instance().closeAll();
  return messages == 0 ? 0 : 1;
}

}  // namespace

// Ends as the program does: without the libraries' exit handlers once the application is gone.
int main(int argc, char** argv) { exitAfterApplication(run(argc, argv)); }
