// An export line the export folder cannot take when the editor saves (the
// folder missing, as a share that is not mounted) is held back and told, never
// dropped: the track and its journal row are stored, and the line follows at
// the next save once the folder is back, or at the next start.
#include "EditorTestSupport.h"

#include "app/MainWindow.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "widgets/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>

namespace {

class HeldBackSave : public EditorTest {
 protected:
  QString exportFolder() const { return inst.exportFolder(); }
  void removeExportFolder() const { ASSERT_TRUE(QDir(exportFolder()).removeRecursively()); }
  void restoreExportFolder() const { ASSERT_TRUE(QDir().mkpath(exportFolder())); }
  int pendingRecords() const { return tracksDb.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(); }
  // What the save told the user; it names the folder and says the line waits.
  static void expectHeldBackMessage(const ScriptedMessages& msgs, const QString& folder) {
    ASSERT_EQ(msgs.asked().size(), 1u) << msgs.texts().join("|").toStdString();
    const msg::Asked& told = msgs.asked()[0];
    EXPECT_EQ(told.icon, msg::Icon::Critical);
    EXPECT_TRUE(told.text.startsWith("1 exportregel wordt vastgehouden en later afgeleverd")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(folder)) << told.text.toStdString();
  }
};

TEST_F(HeldBackSave, AMissingExportFolderHoldsTheLineUntilTheNextSave) {
  removeExportFolder();
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  save();
  ASSERT_EQ(tracks().size(), 1);
  ASSERT_EQ(journal().size(), 1);
  EXPECT_EQ(journal()[0].text("TrackID"), "TA1");
  EXPECT_FALSE(QDir(exportFolder()).exists()) << "the log must not make the folder";
  EXPECT_EQ(pendingRecords(), 1);
  expectHeldBackMessage(msgs, exportFolder());

  // The folder is back: the next save delivers the held line first.
  restoreExportFolder();
  msgs.clear();
  type("txtComment", "later");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("TA1;")) << lines[0].toStdString();
  EXPECT_EQ(journal().size(), 2);
  EXPECT_EQ(pendingRecords(), 0);
}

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
    EXPECT_EQ(main.statusBar()->currentMessage(), outbox::completedText(1));
    EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  }
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("TA1;")) << lines[0].toStdString();
  EXPECT_EQ(journal().size(), 1) << "the journal row was delivered with the save, never again";
  EXPECT_EQ(pendingRecords(), 0);
}

}  // namespace
