#pragma once
// The editor's installation with an export folder that a test takes away (as
// a share that is not mounted) and gives back, and what a save then told.
#include "EditorTestSupport.h"

#include "widgets/Messages.h"

#include <QDir>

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
    EXPECT_TRUE(told.text.startsWith("1 exportregel wordt vastgehouden; het programma probeert die opnieuw af te "
                                     "leveren bij elke volgende wijziging met een journaalrij of exportregel en bij "
                                     "elke start:\n"))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(folder)) << told.text.toStdString();
  }
};
