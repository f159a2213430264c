#pragma once
// Test helpers below the windows: a temporary program folder with empty
// databases from the schema and its settings file, work run without root's
// rights, a watch on a folder, and PDF files read back.
#include "core/Database.h"
#include "core/Settings.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <atomic>
#include <functional>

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

// The program's files on a network folder (a rollback journal, where an
// open read holds every other connection's commit off) for the life of the
// object: every folder counts as one on NFS. Made before the files are opened.
class NetworkFolderMode {
 public:
  NetworkFolderMode();
  ~NetworkFolderMode();
  NetworkFolderMode(const NetworkFolderMode&) = delete;
  NetworkFolderMode& operator=(const NetworkFolderMode&) = delete;
};

// Another station's write that does not wait: `sql` in a transaction of its
// own, on a connection opened as the program opens a file but with no busy
// timeout. Empty when it committed at once; else the reason it did not
// ("... is in gebruik door een ander programma." while another connection's
// read or write holds it off).
QString writeWithoutWaiting(const QString& dbPath, const QString& sql, const QVariantList& binds = {});

// A station's change with an export line of its own, as a writer makes one:
// a track with TrackID and title `code` stored in the track database at
// tracksPath, its line recorded in the same transaction and delivered at
// once into the log of exportFolder. "delivered", or what the delivery holds
// back (and why), or the error.
QString storeAndDeliver(const QString& tracksPath, const QString& exportFolder, const QString& code);

// Another station's saves beside a run, one in each file that the run's
// write batch holds (quarnel.mdb, data.mdb and tagbase.mdb of dbFolder): a
// comment on every track of the performer "Ander station", a language "Taal
// van station <n>" and a TAG code X<n>, each by writeWithoutWaiting. The
// reasons of those that did not commit at once; empty when every one did.
QStringList savesBesideARun(const QString& dbFolder, int n);

// A file of a slow medium, held back until the test lets it go: the watcher
// (for a seam such as filecopy::setSourceWatcherForTests) is called on the
// thread that reads a file, and holds that thread while it reads this one,
// at most 30 s.
class HeldFile {
 public:
  explicit HeldFile(const QString& path);
  ~HeldFile() { release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  std::function<void(const QString& path)> watcher();
  // Whether a reading of the file is held now.
  bool held() const { return held_; }
  void release() { released_ = true; }

 private:
  const QString path_;
  std::atomic_bool held_{false};
  std::atomic_bool released_{false};
};

// Runs work where file permissions count: in a child process under an
// unprivileged user (nobody) when the tests run as root, as CI does, and here
// otherwise. What work returns comes back; a child that fails to run it gives
// a text starting with "child:" (kNoUnprivilegedUser when the machine cannot
// drop root's rights, e.g. in a user namespace without "nobody"). Files work
// needs must be readable by others.
QString asUnprivilegedUser(const std::function<QString()>& work);
inline const char* const kNoUnprivilegedUser = "child: cannot become nobody";
// The same in this very process, for work that drives windows (a child of a
// process with threads could wait forever on what those threads held): every
// thread runs as nobody while work runs, and as root again after it.
// kNoUnprivilegedUser when the rights cannot be dropped.
QString asUnprivilegedUserHere(const std::function<QString()>& work);

// The second user of the tests that need two besides root: a station that
// may write what nobody may only read (uid and gid 4242, a user without a
// name on most machines; texts that name it use userNameOf). Root could write anything: a writer that must be
// kept out is never root.
inline constexpr unsigned kStationUser = 4242;

// The name this machine gives a user (getpwuid), its number where it has
// none: what the program's texts show as a file's owner ("nobody", or
// "4242" where that user has no name).
QString userNameOf(unsigned uid);

// A work station of its own: a child process that runs as `user` (its group
// the same number, no other groups) and does what the test tells it, one
// command at a time, keeping what a command opened for the ones after it
// (the child works on its own copy of everything `does` reaches). What
// `does` returns comes back; an exception as "child: " and its text. Needs
// root (the tests' usual case); otherwise every command answers
// kNoUnprivilegedUser. end() ends the child as a program that ends
// suddenly, without closing anything; a command that closes its
// connections first makes that a normal end.
class Station {
 public:
  Station(unsigned user, std::function<QString(const QString& command)> does);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;
  QString run(const QString& command);
  void end();

 private:
  int pid_ = -1;
  int socket_ = -1;
};

// Another program on the database at path: SQLite alone, as a user runs it
// (in a Station of that user). "read" opens the database and reads, keeping
// it open, so that the side files are that user's with the database file's
// mode: "reads" or "writes"; "close" closes it.
std::function<QString(const QString& command)> plainSqliteClientOn(const QString& path);

// The station's windows opened while another user's program reads: that
// client (of kStationUser) reads the database at path first, so that the
// side files are that user's and the station's connections could only read;
// open runs as nobody (asUnprivilegedUserHere); then that program ends.
// What open returned, or why either could not run ("child: ...", which the
// caller skips on), or what the other program said instead.
QString openedWhileAnotherUserRead(const QString& path, const std::function<QString()>& open);

// The ACL of a file as the system keeps it, users and groups by number:
// "user::rw-,user:4242:rw-,group::r--,mask::rw-,other::r--" (the mode bits
// alone for a file without one); "<none>" when it cannot be read.
QString aclOf(const QString& file);
// Gives the file to a user (its group the same number) with the mode, as
// root does; false when that fails.
bool giveTo(const QString& file, unsigned user, unsigned mode);

// Lets others into the folder and every folder above it up to the temporary
// folder, so that asUnprivilegedUser's work can reach what lies in it.
void openToOthers(const QString& folder);
// Gives the folder and all it holds to the user the work of
// asUnprivilegedUser(Here) runs as (when the tests run as root), so that the
// work writes there as the program would; the folders above it are opened
// to others.
void handToUnprivilegedUser(const QString& folder);
// Lets the folder's owner write in it or not (everyone may read and enter
// it): a share mounted read-only, as the owner (not root) sees it.
void setFolderWritable(const QString& folder, bool writable);
// Lets the file's owner write it or not (everyone may read it): mode 644 or
// 444, a file taken out of a user's hands while its folder stays open.
void setFileWritable(const QString& file, bool writable);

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

// The copies that wait in a folder to be placed, as this process holds
// them: files without a name open in it, and hidden temporary names
// (".name.xxxxxxxx.part") where the file system has no unnamed files.
int copiesWaitingIn(const QString& folder);

// A file's bytes ("<none>" when it cannot be read), and a file written with
// bytes (appended to with `append`); false when it cannot be written whole.
QByteArray bytesIn(const QString& path);
bool putBytes(const QString& path, const QByteArray& bytes, bool append = false);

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
