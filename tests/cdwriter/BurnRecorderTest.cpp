// libburn on a machine without a recorder: no recorder, and every call that
// needs one says so.
#include "cdwriter/BurnRecorder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(BurnRecorder, WithoutADriveThereIsNoRecorder) {
  // The scan may look only at a device that does not exist.
  cdwriter::BurnRecorder w({QStringLiteral("/dev/quarnel-no-such-drive")});
  QSignalSpy errors(&w, &cdwriter::CdWriter::errorEx);
  for (int round = 0; round < 2; ++round) {  // the library starts again after it was let go
    errors.clear();
    w.initializeWriter();
    EXPECT_TRUE(w.recorderNames().isEmpty());
    EXPECT_EQ(w.currentRecorder(), -1);
    w.refreshMedia();
    w.ejectDisc();
    w.writeDisc(0);
    w.eraseDisc(true);
    QList<int> codes;
    for (const auto& e : errors) codes << e.at(0).toInt();
    EXPECT_EQ(codes, QList<int>({-101, -101, -101, -101}));
    EXPECT_EQ(w.discType(), 0);
    EXPECT_EQ(w.discStatus(), 0);
    EXPECT_EQ(w.usedSpace(), 0);
    EXPECT_EQ(w.currentOperation(), 0);
    w.uninitializeWriter();
  }
}
