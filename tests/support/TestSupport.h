#pragma once
// Test helpers: a temporary program folder with empty databases from the
// schema, a settings file, and scripted answers for every message box.
#include "core/Settings.h"
#include "core/Database.h"
#include "widgets/Messages.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A temporary program folder (settings file, temp/, rep/) and database folder
// (db/) with the four empty databases. The program folder is pointed at it
// while the fixture lives.
class TempInstall {
 public:
  TempInstall();
  ~TempInstall();
  QString programFolder() const { return dir_.path(); }
  QString dbFolder() const { return dir_.path() + "/db"; }
  QString exportFolder() const { return dir_.path() + "/export"; }
  QString iniPath() const { return dir_.path() + "/quarnel.ini"; }
  QString path(const QString& name) const { return dir_.path() + "/" + name; }
  // Writes quarnel.ini with the given text.
  void writeIni(const QString& text) const;
  // Writes the usual settings (database and export folders) plus extra lines for [Export].
  void writeDefaultIni(const QString& exportExtra = QString()) const;
  // Reads the settings file into the program's settings record.
  void loadSettings() const;
  Database open(const QString& dbFile) const;  // "quarnel.mdb", ...

 private:
  QTemporaryDir dir_;
};

// Answers message boxes, input boxes and dialogs in order; records every question.
// A question without a queued answer gets the default (Ok / No / Cancel) and is
// recorded, so a test never hangs.
class ScriptedMessages {
 public:
  ScriptedMessages();
  ~ScriptedMessages();
  ScriptedMessages& answer(msg::Answer a);
  ScriptedMessages& answerText(const QString& text);  // an input box or dialog: Ok with this text
  const std::vector<msg::Asked>& asked() const { return asked_; }
  QStringList texts() const;
  bool sawText(const QString& text) const;
  void clear() { asked_.clear(); }

 private:
  std::deque<msg::Reply> replies_;
  std::vector<msg::Asked> asked_;
};

// Runs work where file permissions count: in a child process under an
// unprivileged user (nobody) when the tests run as root, as CI does, and here
// otherwise. What work returns comes back; a child that fails to run it gives
// a text starting with "child:" (kNoUnprivilegedUser when the machine cannot
// drop root's rights, e.g. in a user namespace without "nobody"). Files work
// needs must be readable by others.
QString asUnprivilegedUser(const std::function<QString()>& work);
inline const char* const kNoUnprivilegedUser = "child: cannot become nobody";

// Lets others into the folder and every folder above it up to the temporary
// folder, so that asUnprivilegedUser's work can reach what lies in it.
void openToOthers(const QString& folder);

// The printers as the program sees them for the life of the object: the
// names given (none: no printer at all), each job written as a PDF file into
// a folder of its own (jobs()).
class PrinterSeam {
 public:
  explicit PrinterSeam(const QString& printers, bool withFolder = true);
  ~PrinterSeam();
  QString folder() const { return dir_.path(); }
  QStringList jobs() const;  // the files in the folder, by name
 private:
  QTemporaryDir dir_;
};

// A catalogue reader that never answers (as libmdb looping in a damaged
// file) in place of the program's own, with the given silence limit, for the
// life of the object.
class HangingReaderSeam {
 public:
  explicit HangingReaderSeam(int silenceLimitMs);
  ~HangingReaderSeam();
 private:
  QTemporaryDir dir_;
};

// Copies a report template of the program (rep/ of the source tree) into the
// temporary program folder's rep/.
void installTemplate(const TempInstall& inst, const QString& name);
// The text of a PDF file, page after page (pdftotext), and its page count.
QString pdfText(const QString& path);
int pdfPages(const QString& path);

// A word of a PDF as pdftotext finds it: its page (from 1), its box in mm
// from the page's top left corner, and its text.
struct PdfWord {
  int page = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  QString text;
};
QVector<PdfWord> pdfWords(const QString& path);

// Runs the program's event loop, as the program's main does, and each step in
// it in turn, once the events of the one before are handled. Returns how many
// steps had run when the program ended by itself (as it does when its last
// window closes), or -1 when it still ran after the last step.
int stepsBeforeTheEnd(const std::vector<std::function<void()>>& steps);

// The copies that wait in a folder to be placed, as this process holds
// them: files without a name open in it, and hidden temporary names
// (".name.xxxxxxxx.part") where the file system has no unnamed files.
int copiesWaitingIn(const QString& folder);

// Replaces the one place in a file where `from` stands by `to`, of the same
// length (a value of a catalogue database changed in a copy of a fixture);
// false when `from` stands there not exactly once.
bool replaceOnce(const QString& file, const QByteArray& from, const QByteArray& to);

// The names that appear in a folder (made or renamed into it), in the order
// they appear, hidden names (temporary ones) left out.
class FolderAppearances {
 public:
  explicit FolderAppearances(const QString& folder);
  ~FolderAppearances();
  FolderAppearances(const FolderAppearances&) = delete;
  FolderAppearances& operator=(const FolderAppearances&) = delete;
  // What appeared since the last call.
  QStringList names();

 private:
  int fd_;
};
