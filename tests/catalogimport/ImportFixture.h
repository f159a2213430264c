#pragma once
// A program folder with the work-list templates, catalogue rows made by the
// test, copies of the catalogue fixtures as drives, and the catalogue
// import window opened as the import chooser opens it.
#include "TestSupport.h"
#include "catalogimport/CatalogImportWindow.h"
#include "catalogimport/CatalogueReading.h"
#include "catalogimport/PreviewPlayer.h"
#include "data/CatalogueColumns.h"
#include "catalogreader/JetTable.h"
#include "core/Row.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class DriveList;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Catalogue rows given by the test; a row may be an error instead.
class ListedRows : public CatalogueRows {
 public:
  explicit ListedRows(QList<Row> rows, int failAt = -1) : rows_(std::move(rows)), failAt_(failAt) {}
  qint32 count() const override { return static_cast<qint32>(rows_.size()); }
  bool next(Row& row) override;

 private:
  QList<Row> rows_;
  int failAt_;
  int at_ = 0;
};

// What a preview player was told, in order.
struct PlayerLog {
  QStringList calls;  // "open <path>", "play", "stop", "position <ms>", ...
  qint64 length = 60000;
};

class ImportFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixtures folder of catalogue media (tests/fixtures).
  static QString fixture(const QString& relative);
  // A writable copy of a fixture tree as a drive folder.
  QString copyMedium(const QString& fixtureTree, const QString& name);
  // An empty drive folder.
  QString emptyDrive(const QString& name);
  // Sets QUARNEL_VOLUMES (before the window opens).
  void setDrives(const QStringList& roots);

  Database open(const QString& dbFile) const { return install_->open(dbFile); }
  Database openWork(catalogue::Format f) const;
  QList<Row> workRows(catalogue::Format f, bool dupes) const;
  QStringList performers() const;
  void addTrack(const QString& artiest, const QVariant& titel);
  void addPerformer(const QString& name);

  CatalogImportWindow* openWindow();
  // Chooses a drive with the arrow keys, as a user does.
  void chooseDrive(DriveList* list, const QString& root);
  template <class T>
  T* control(const char* name) const;

  std::unique_ptr<TempInstall> install_;
  std::unique_ptr<ScriptedMessages> messages_;
  QTemporaryDir media_;
  CatalogImportWindow* window_ = nullptr;
  QList<PlayerLog*> players_;  // one per player the window made, in order
  QString oldCwd_;
};

template <class T>
T* ImportFixture::control(const char* name) const {
  return window_ ? window_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}
