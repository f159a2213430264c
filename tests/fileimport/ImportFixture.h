#pragma once
// A program folder with empty databases, a drive (QUARNEL_VOLUMES) holding
// the sound files a test writes, and the audio-file import window driven as a
// user drives it: options clicked, folders clicked in the folder list, values
// typed, the wizard's buttons pressed.
#include "TestSupport.h"
#include "fileimport/AudioImportWindow.h"
#include "core/Row.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class FolderTree;
class QPushButton;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The values typed in step 3; the defaults pass every test.
struct StepThree {
  QString separator = QStringLiteral("-");
  QString language = QStringLiteral("Nederlands");
  QString genre = QStringLiteral("Pop");
  QString tempo = QStringLiteral("Medium");
  QString year = QStringLiteral("1999");
  QString hours = QStringLiteral("72");
  QString mix = QStringLiteral("1500");
  const char* category = nullptr;  // the option of "Tracks importeren als" to click; none: as it stands
};

class AudioImportFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // quarnel.ini with these lines in [Export]; read into the settings record.
  void configure(const QString& exportLines);
  // Synchronisation on, with an empty journal under a sync folder.
  void withJournal(const QString& moreExportLines = QString());

  // Folders on the test drive (made when missing).
  QString folder(const QString& name) const;
  QString wav(const QString& folderName, const QString& fileName, long ms = 1500) const;
  QString mp3(const QString& folderName, const QString& fileName) const;

  AudioImportWindow* openWindow();
  template <class T>
  T* control(const char* name) const;
  QPushButton* wizardButton(const char* name) const;  // cmdBack, cmdNext, cmdFinish, cmdCancel
  int step() const;

  void click(const char* name);
  void next() { click("cmdNext"); }
  void back() { click("cmdBack"); }
  // Replaces the text of a box (a line edit or an editable list) by typing.
  void type(const char* name, const QString& text);
  // Clicks a folder in the folder list of the current method, opening the
  // folders above it as a user does.
  void chooseFolder(const QString& path);
  QStringList listedFiles() const;

  // From step 1 to step 5: method, folder, step-3 values, copy destination
  // (empty: leave the files in place). Stops early at a refused step.
  void walkToStart(bool mpeg, const QString& source, const StepThree& values = {}, const QString& copyTo = QString());
  // Start, and the run to its end.
  void start() { click("cmdStart"); }

  QList<Row> tracks() const;
  QList<Row> journalRows() const;
  QList<Row> tagRows() const;
  QStringList names(const char* table, const char* column) const;  // reference list, by id
  QStringList exportLines() const;
  void addTrack(const Row& row) const;

  std::unique_ptr<TempInstall> install_;
  std::unique_ptr<ScriptedMessages> messages_;
  QTemporaryDir drive_;
  AudioImportWindow* window_ = nullptr;
  QString oldCwd_;
};

template <class T>
T* AudioImportFixture::control(const char* name) const {
  return window_ ? window_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}
