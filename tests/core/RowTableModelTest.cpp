// A grid's rows are read a page at a time, as the view asks for them while
// the user scrolls: a page that cannot be read then is told once, never
// thrown out of the view's event, and the grid goes on with the rows read;
// once the page can be read again, it is.
#include "CoreTestSupport.h"

#include "core/RowTableModel.h"

#include <gtest/gtest.h>

TEST(RowTableModelTest, APageTheViewAsksForThatCannotBeReadIsToldOnceAndReadOnceItCanBe) {
  TempInstall inst;
  const Database db = inst.open("quarnel.mdb");
  for (int i = 0; i < 100; ++i) db.insert("Conflict", Row{{"Naam1", QString("A%1").arg(i)}, {"Naam2", "B"}});
  RowTableModel model;
  QStringList told;
  model.setReadFailed([&](const QString& reason) { told << reason; });
  model.setQuery(db, Query{"Conflict", {}, {}, "id"});
  model.load();
  ASSERT_EQ(model.rowCount(), 64);

  db.exec("ALTER TABLE Conflict RENAME TO Weg");
  EXPECT_NO_THROW(model.fetchMore({}));
  EXPECT_NO_THROW(model.fetchMore({}));
  EXPECT_EQ(model.rowCount(), 64);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains("Conflict")) << told[0].toStdString();

  db.exec("ALTER TABLE Weg RENAME TO Conflict");
  EXPECT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 100);
  EXPECT_EQ(model.value(99, "Naam1").toString(), "A99");
}
