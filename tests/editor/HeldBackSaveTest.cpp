// An export line the export folder cannot take when the editor saves (the
// folder missing, as a share that is not mounted) is held back and told, never
// dropped: the track and its journal row are stored, and the line follows at
// the next save once the folder is back. (That the next start delivers it is
// tested with the main window, in the app's tests.)
#include "HeldBackSaveFixture.h"

#include <QDir>

namespace {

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

}  // namespace
