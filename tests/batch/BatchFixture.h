#pragma once
// The track list and the batch window opened from its toolbar, on a program
// folder with tracks, and the user's hands on the batch window's controls.
#include "ListFixture.h"
#include "batch/BatchWindow.h"

#include <QDir>

class BatchFixture : public ListFixture {
 protected:
  void SetUp() override;

  // Synchronisation on, with the journal in <sync>/data/quarsync.mdb.
  void withJournal();
  QString journalPath() const { return install_->path("sync/data/quarsync.mdb"); }
  // The journal's rows in their order: "Action tracknr", e.g. "2 12".
  QStringList journalRows() const;
  Database journal() const { return Database::open(journalPath()); }

  // Opens the list and the batch window with toolbar button 7.
  BatchWindow* openBatch();
  BatchWindow* batch() const { return batch_; }
  template <class T = QWidget>
  T* control(const char* name) const {
    T* w = batch_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void tick(const char* name);
  // Clears a box and types text into it as a user does.
  void type(const char* name, const QString& text);
  // Picks an entry of a drop-down list with the arrow keys.
  void pick(const char* name, int entry);
  void clickStart();
  void clickStop();
  void chooseMarked();

  QVariant column(qint64 id, const QString& name) const;
  qint64 tracksLeft() const { return db_.scalar("SELECT COUNT(*) FROM Audio").toLongLong(); }
  QString file(const QString& name) const { return install_->path(name); }
  void writeFile(const QString& path) const;

  BatchWindow* batch_ = nullptr;
};
