// An export line held back when the editor saved (the export folder missing)
// waits for a start of the program that reaches the folder: a start without
// it says what waits and for which folder, the start with it delivers the line
// and says so, once.
#include "HeldBackSaveFixture.h"

#include "app/MainWindow.h"
#include "data/Outbox.h"
#include "widgets/WindowRegistry.h"

#include <QStatusBar>

namespace {

TEST_F(HeldBackSave, AMissingExportFolderHoldsTheLineUntilTheNextStartThatReachesIt) {
  removeExportFolder();
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  save();
  expectHeldBackMessage(msgs, exportFolder());
  WindowRegistry::instance().closeAll();

  // A start while the folder is still missing delivers nothing and says what waits for which folder.
  msgs.clear();
  {
    MainWindow main;
    main.load();
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
    ASSERT_EQ(msgs.asked().size(), 1u) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
    EXPECT_EQ(msgs.asked()[0].title, msg::programTitle());
    EXPECT_EQ(msgs.asked()[0].text,
              QStringLiteral("1 wijziging wordt nog vastgehouden: 1 exportregel voor de exportmap %1.").arg(exportFolder()));
  }
  EXPECT_EQ(pendingRecords(), 1);
  EXPECT_TRUE(exportLines().isEmpty());

  // With the folder back the next start delivers the line and says so, once.
  restoreExportFolder();
  msgs.clear();
  {
    MainWindow main;
    main.load();
    // Only the line was owed: the status line names the export file alone.
    EXPECT_EQ(main.statusBar()->currentMessage(), "1 wijziging van een onderbroken sessie is aangevuld in het exportbestand.");
    EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  }
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("TA1;")) << lines[0].toStdString();
  EXPECT_EQ(journal().size(), 1) << "the journal row was delivered with the save, never again";
  EXPECT_EQ(pendingRecords(), 0);
}

}  // namespace
