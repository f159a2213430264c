/*
 * Implements the helpers below the windows: a temporary install with databases made from the
 * schema, writes on the database files that do not wait, and three ways to run work as an
 * unprivileged user. Those three are a forked child, this same process with its ids dropped, and a
 * long-lived Station child that talks over a socket pair in length-prefixed messages. Both
 * asUnprivilegedUser helpers run the work directly when the process is not root. Permission, ACL
 * and ownership helpers prepare files for those users. Readers of PDF output, folder events, open
 * descriptors and raw file bytes let tests check what the program left behind.
 */
#include "CoreTestSupport.h"
#include "HeldLock.h"

#include "core/FileSystem.h"
#include "core/FileUtility.h"
#include "data/Databases.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <gtest/gtest.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <grp.h>
#include <pwd.h>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

TempInstall::TempInstall() {
  QDir d(dir_.path());
  d.mkpath("db");
  d.mkpath("export");
  d.mkpath("temp");
  d.mkpath("rep");
  schema::createMissingDatabases(dbFolder());
  // Points the program folder at the temporary directory; the destructor sets it back to an empty
  // path.
  fileutil::setProgramFolder(dir_.path());
}

TempInstall::~TempInstall() { fileutil::setProgramFolder(QString()); }

void TempInstall::writeIni(const QString& text) const {
  QFile f(iniPath());
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text.toUtf8());
}

void TempInstall::writeDefaultIni(const QString& exportExtra) const {
  // Lines end in CRLF, and exportExtra is appended as given, so "X=1" becomes the last line of
  // [Export] with no line end unless the caller adds one.
  writeIni(QStringLiteral("[Files]\r\nDatabasepath=%1\r\nExportPath=%2\r\n[Export]\r\n%3")
               .arg(dbFolder(), exportFolder(), exportExtra));
}

// Replaces the global settings record with what readSettings returns for this ini path and program
// folder.
void TempInstall::loadSettings() const { settings() = readSettings(iniPath(), programFolder()); }

// dbFile is relative to db/, so "quarnel.mdb" opens <dir>/db/quarnel.mdb.
Database TempInstall::open(const QString& dbFile) const {
  return Database::open(dbFolder() + "/" + dbFile);
}

NetworkFolderMode::NetworkFolderMode() {
  // Every folder probe answers "nfs" until the destructor removes the probe by passing nullptr.
  filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
}

NetworkFolderMode::~NetworkFolderMode() { filesystem::setNetworkProbeForTests(nullptr); }

QString storeAndDeliver(const QString& tracksPath, const QString& exportFolder, const QString& code) {
  try {
    const Database tracks = Database::open(tracksPath);
    outbox::Outbox box(tracks, syncjournal::Journal(), {true, false, exportFolder});
    // The insert and its outbox record share one transaction, so either both are stored or neither
    // is; delivery runs only after the commit.
    tracks.transaction([&] {
      const Row row{{"Artiest", "Station"}, {"Titel", code}, {"TrackID", code}, {"path", "/m/s.mp3"}};
      tracks.insert("Audio", row);
      box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
    });
    // An empty held-back text means everything went out, and it is reported as "delivered".
    const QString held = outbox::heldBackText(box.deliver());
    return held.isEmpty() ? QStringLiteral("delivered") : held;
  } catch (const DbError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

QString writeWithoutWaiting(const QString& dbPath, const QString& sql, const QVariantList& binds) {
  return writeWaitingAtMost(dbPath, 0, sql, binds);
}

QStringList savesBesideARun(const QString& dbFolder, int n) {
  QStringList refused;
  // The three writes are all evaluated into the list before the loop looks at them, so each is
  // attempted even when an earlier one is refused; with n = 3 they write "opslag 3", "Taal van
  // station 3" and TagNum 3.
  for (const QString& reason :
       {writeWithoutWaiting(dbFolder + "/quarnel.mdb", "UPDATE Audio SET Comment = ? WHERE Artiest = 'Ander station'",
                            {QStringLiteral("opslag %1").arg(n)}),
        writeWithoutWaiting(dbFolder + "/data.mdb", "INSERT INTO Talen (Taal) VALUES (?)",
                            {QStringLiteral("Taal van station %1").arg(n)}),
        writeWithoutWaiting(dbFolder + "/tagbase.mdb", "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', ?)", {n})})
    if (!reason.isEmpty()) refused << reason;
  return refused;
}

// The path is stored absolute so that a watcher call given a relative path for the same file still
// matches.
HeldFile::HeldFile(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {}

std::function<void(const QString&)> HeldFile::watcher() {
  return [this](const QString& path) {
    // Only the held file blocks: the reading thread sleeps in 1 ms steps until release() is called
    // or 30 s pass, with held_ true meanwhile. The lambda captures this, so it must not be called
    // after the HeldFile is gone; the destructor releases any waiting thread.
    if (QFileInfo(path).absoluteFilePath() != path_) return;
    held_ = true;
    QElapsedTimer t;
    t.start();
    while (!released_ && t.elapsed() < 30000) QThread::msleep(1);
    held_ = false;
  };
}

namespace {

// The uid and gid used as nobody by every privilege drop below.
constexpr uid_t kNobody = 65534;

}  // namespace

QString asUnprivilegedUser(const std::function<QString()>& work) {
  // Only root can change its ids, so any other user runs the work in place.
  if (::geteuid() != 0) return work();
  int fds[2];
  if (::pipe(fds) != 0) return QStringLiteral("child: no pipe");
  const pid_t pid = ::fork();
  if (pid < 0) return QStringLiteral("child: no fork");
  if (pid == 0) {
    ::close(fds[0]);
    QByteArray out;
    // Groups go first, then the gid, then the uid: once setuid has run, the child could no longer
    // change its groups or gid.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      out = kNoUnprivilegedUser;
    } else {
      try {
        out = work().toUtf8();
      } catch (const std::exception& e) {
        out = QByteArray("child: ") + e.what();
      }
    }
    // Keeps writing until the whole result is in the pipe, since one write may take only part of
    // it.
    for (qsizetype done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(0);  // no destructors, no atexit handlers of the parent's objects
  }
  ::close(fds[1]);
  QByteArray got;
  char buf[4096];
  // The pipe is read to end of file before waitpid; a child blocked on a full pipe would otherwise
  // never exit. End of file comes when the child's write end closes.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Output from a child ended by a signal is discarded.
  if (!WIFEXITED(status)) return QStringLiteral("child: ended abnormally");
  return QString::fromUtf8(got);
}

QString asUnprivilegedUserHere(const std::function<QString()>& work) {
  if (::geteuid() != 0) return work();
  // getgroups with 0 returns only the count; a negative count gives an empty list.
  std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
  if (::getgroups(static_cast<int>(groups.size()), groups.data()) < 0) return kNoUnprivilegedUser;
  // Root stays the saved user, so that the rights come back after the work.
  if (::setgroups(0, nullptr) != 0) return kNoUnprivilegedUser;
  // Restores the uid first, because the gid and groups can only be set back while the process is
  // root again; any failure aborts the process.
  const auto back = [&] {
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 || ::setgroups(groups.size(), groups.data()) != 0)
      std::abort();  // the tests after this one would run without root's rights
  };
  // The gid is dropped before the uid while the process is still root, and the saved ids stay 0 so
  // that back() can regain root. If either call fails, back() undoes whatever already changed.
  // glibc applies these calls to every thread of the process.
  if (::setresgid(kNobody, kNobody, 0) != 0 || ::setresuid(kNobody, kNobody, 0) != 0) {
    back();
    return kNoUnprivilegedUser;
  }
  QString out;
  try {
    out = work();
  } catch (...) {
    back();
    throw;
  }
  back();
  return out;
}

namespace {

bool sendAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; a partial send
    // continues where it stopped, and a return of 0 or an error gives false.
    const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool receiveAll(int fd, char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    // recv returns 0 when the peer has closed; that and any error give false, so a message only
    // partly read counts as missing.
    const ssize_t n = ::recv(fd, data + done, size - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool sendText(int fd, const QByteArray& text) {
  // A message is a 4-byte length in host byte order followed by its bytes, so "read" goes as 4 and
  // then r, e, a, d. Both ends come from the same fork, so they agree on byte order.
  const quint32 size = static_cast<quint32>(text.size());
  return sendAll(fd, reinterpret_cast<const char*>(&size), sizeof size) && sendAll(fd, text.constData(), size);
}

std::optional<QByteArray> receiveText(int fd) {
  quint32 size = 0;
  if (!receiveAll(fd, reinterpret_cast<char*>(&size), sizeof size)) return std::nullopt;
  // A length of 0 gives an empty text, which differs from nullopt; nullopt means the peer closed
  // or failed.
  QByteArray text(static_cast<qsizetype>(size), '\0');
  if (!receiveAll(fd, text.data(), size)) return std::nullopt;
  return text;
}

// The test's ends of the stations' sockets: a station's child closes the
// others', so that a station whose end goes sees it go.
std::set<int>& stationSockets() {
  // One set for the whole test process, filled and emptied by the Station constructor and end().
  static std::set<int> fds;
  return fds;
}

}  // namespace

Station::Station(unsigned user, std::function<QString(const QString& command)> does) {
  // Without root no child is made and pid_ stays -1, which run() turns into kNoUnprivilegedUser.
  if (::geteuid() != 0) return;
  int fds[2];
  // SOCK_CLOEXEC keeps both ends out of any program a child later execs.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid_ == 0) {
    ::close(fds[0]);
    // Closes the test's ends of the other stations in this child, so that when the test closes one
    // of them, that station's child sees end of file.
    for (const int other : stationSockets()) ::close(other);
    // Root may be only the saved user here (asUnprivilegedUserHere): root again first.
    (void)::setresuid(0, 0, 0);
    // Groups, then gid, then uid are set, with all three ids of each set to user, so the child
    // cannot regain root. If any step fails, became stays false and every command answers
    // kNoUnprivilegedUser.
    const bool became = ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
                        ::setresuid(user, user, user) == 0;
    // Commands are served one at a time until the test closes its end (receiveText fails) or an
    // answer cannot be sent.
    while (const std::optional<QByteArray> command = receiveText(fds[1])) {
      QByteArray out;
      if (!became) {
        out = kNoUnprivilegedUser;
      } else {
        try {
          out = does(QString::fromUtf8(*command)).toUtf8();
        } catch (const std::exception& e) {
          out = QByteArray("child: ") + e.what();
        }
      }
      if (!sendText(fds[1], out)) break;
    }
    ::_exit(0);  // no destructors: what the commands left open stays open to the end
  }
  ::close(fds[1]);
  // The parent keeps fds[0] and registers it so that stations forked later close it.
  socket_ = fds[0];
  stationSockets().insert(socket_);
}

Station::~Station() { end(); }

QString Station::run(const QString& command) {
  // As root, a failed socket pair or fork leaves socket_ at -1, which gives "child: not running";
  // a child that dies during a command gives "child: ended abnormally".
  if (::geteuid() != 0 && pid_ < 0) return kNoUnprivilegedUser;
  if (socket_ < 0 || !sendText(socket_, command.toUtf8())) return QStringLiteral("child: not running");
  const std::optional<QByteArray> answer = receiveText(socket_);
  return answer ? QString::fromUtf8(*answer) : QStringLiteral("child: ended abnormally");
}

void Station::end() {
  // Closing the socket makes the child's receive fail so that it exits; only after that can
  // waitpid return, which is why the close comes first.
  if (socket_ >= 0) {
    stationSockets().erase(socket_);
    ::close(socket_);
  }
  socket_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  // Both fields end at -1, so calling end() again does nothing.
  pid_ = -1;
}

std::function<QString(const QString&)> plainSqliteClientOn(const QString& path) {
  return [path](const QString& command) -> QString {
    // The static connection lives in whichever process calls the lambda, here the station's child,
    // so it stays open between commands; every command other than "read" closes it.
    static sqlite3* db = nullptr;  // the station's own process
    if (command == "read") {
      if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return "not opened";
      // The query makes SQLite actually read the file, which opening alone does not do;
      // sqlite3_db_readonly then tells whether the connection could only read.
      return sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
                 ? QString::fromLatin1(sqlite3_db_readonly(db, "main") ? "reads" : "writes")
                 : QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    db = nullptr;
    return "closed";
  };
}

QString openedWhileAnotherUserRead(const QString& path, const std::function<QString()>& open) {
  Station other(kStationUser, plainSqliteClientOn(path));
  const QString read = other.run(QStringLiteral("read"));
  // Anything other than "reads" means the setup did not hold; texts starting with "child:" are
  // passed on unchanged so that the caller can skip on them.
  if (read != QLatin1String("reads"))
    return read.startsWith(QLatin1String("child:")) ? read : QStringLiteral("the other program: %1").arg(read);
  // open runs in this process as nobody while the other client keeps its connection open.
  const QString opened = asUnprivilegedUserHere(open);
  const QString closed = other.run(QStringLiteral("close"));
  other.end();
  // A failed close is reported in place of open's result.
  if (closed != QLatin1String("closed")) return QStringLiteral("the other program did not close: %1").arg(closed);
  return opened;
}

QString userNameOf(unsigned uid) {
  const struct passwd* pw = ::getpwuid(uid);
  // Falls back to the number, so a uid of 4242 with no passwd entry gives "4242".
  return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString aclOf(const QString& file) {
  acl_t acl = acl_get_file(QFile::encodeName(file).constData(), ACL_TYPE_ACCESS);
  if (!acl) return QStringLiteral("<none>");
  // TEXT_NUMERIC_IDS with ',' as the separator gives one line of entries with numeric ids; both
  // the text and the ACL are freed with acl_free.
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  const QString out = QString::fromLatin1(text ? text : "<none>");
  acl_free(text);
  acl_free(acl);
  return out;
}

bool giveTo(const QString& file, unsigned user, unsigned mode) {
  const QByteArray native = QFile::encodeName(file);
  // Owner and group both become user, and chmod runs only when chown succeeded; for example, user
  // 4242 with mode 0640 gives the file 4242:4242 rw-r-----.
  return ::chown(native.constData(), user, user) == 0 && ::chmod(native.constData(), mode) == 0;
}

void openToOthers(const QString& folder) {
  const QString top = QDir::tempPath();
  // Walks from the folder up through its parents while the path still lies strictly inside the
  // temporary folder: with /tmp as the top, /tmp/a/b updates /tmp/a/b and then /tmp/a, and stops
  // at /tmp. A folder outside the temporary folder is left as it is.
  for (QString f = QFileInfo(folder).absoluteFilePath(); f.startsWith(top + "/"); f = QFileInfo(f).absolutePath()) {
    QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  }
}

void handToUnprivilegedUser(const QString& folder) {
  openToOthers(folder);
  // Opening the folders to others happens for any user, but only root may change owners.
  if (::geteuid() != 0) return;
  const auto give = [](const QString& path) {
    // lchown changes a symbolic link itself rather than its target; a failure is recorded as a
    // test failure naming the path and does not stop the walk.
    EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0) << path.toStdString();
  };
  give(folder);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) give(it.next());
}

void setFolderWritable(const QString& folder, bool writable) {
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  // Read and search stay on for everyone, and only the owner's write bit changes: 0755 when
  // writable, 0555 when not.
  EXPECT_TRUE(QFile::setPermissions(folder, writable ? readOnly | QFileDevice::WriteOwner : readOnly))
      << folder.toStdString();
}

void setFileWritable(const QString& file, bool writable) {
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  EXPECT_TRUE(QFile::setPermissions(file, writable ? readOnly | QFileDevice::WriteOwner : readOnly))
      << file.toStdString();
}

void installTemplate(const TempInstall& inst, const QString& name) {
  const QString target = inst.path("rep/" + name);
  // The old copy is removed first because QFile::copy does not overwrite; the source path is built
  // from QUARNEL_SOURCE_DIR at compile time.
  QFile::remove(target);
  EXPECT_TRUE(QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/rep/") + name, target)) << name.toStdString();
}

QString pdfText(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  // -layout keeps the columns in place and "-" sends the text to standard output; a failure to
  // start, a run longer than 30 s or a nonzero exit all give "<pdftotext failed>".
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput());
}

QVector<PdfWord> pdfWords(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  // <page width=".." height=".."> ... <word xMin=".." yMin=".." xMax=".." yMax="..">text</word>, in points.
  static const QRegularExpression tag(QStringLiteral(
      "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  // Points become millimetres through 25.4/72, so an xMin of 72 gives 25.4 mm.
  const double mm = 25.4 / 72;
  QVector<PdfWord> words;
  int page = 0;
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // Each page start advances the counter before the page's words, so words on the first page get
    // page 1.
    if (m.captured(0) == QLatin1String("<page ")) {
      ++page;
      continue;
    }
    QString text = m.captured(5);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    words.append({page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, m.captured(3).toDouble() * mm,
                  m.captured(4).toDouble() * mm, text});
  }
  return words;
}

int pdfPages(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {path});
  if (!p.waitForFinished(30000)) return -1;
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
  // Reads the "Pages:" line of pdfinfo; a timeout or output without that line gives -1.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int copiesWaitingIn(const QString& folder) {
  int n = static_cast<int>(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden | QDir::System).size());
  // An open file without a name shows in /proc as "<folder>/#<inode> (deleted)".
  const QString prefix = QDir(folder).canonicalPath() + QStringLiteral("/#");
  for (const QFileInfo& fd :
       QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = fd.symLinkTarget();
    if (target.startsWith(prefix) && target.endsWith(QStringLiteral(" (deleted)"))) ++n;
  }
  return n;
}

// The descriptor is non-blocking, and only creations and moves into the folder that happen after
// construction are seen.
FolderAppearances::FolderAppearances(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
}

FolderAppearances::~FolderAppearances() { ::close(fd_); }

QStringList FolderAppearances::names() {
  QStringList seen;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    // Reading stops at the first empty or failed read, which the non-blocking descriptor returns
    // once drained, so names() never waits.
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      const QString name = e->len ? QFile::decodeName(e->name) : QString();
      if (!name.isEmpty() && !name.startsWith(QLatin1Char('.'))) seen << name;
      // Each record is a fixed header followed by len name bytes with padding, so the walk steps
      // by their sum. Duplicates are kept: a name created and later moved in again appears twice.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return seen;
}

QByteArray bytesIn(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool putBytes(const QString& path, const QByteArray& bytes, bool append) {
  QFile f(path);
  // Without append the file is truncated; the result is true only when every byte was written.
  return f.open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate) &&
         f.write(bytes) == bytes.size();
}

bool replaceOnce(const QString& file, const QByteArray& from, const QByteArray& to) {
  // Equal lengths keep every other byte at its offset, so rewriting from offset 0 covers the whole
  // file and leaves no stale tail.
  if (from.size() != to.size()) return false;
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = f.readAll();
  const qsizetype at = bytes.indexOf(from);
  // The second search starts one byte after the first hit, so overlapping hits count too: "aa" in
  // "aaa" is found twice and refused.
  if (at < 0 || bytes.indexOf(from, at + 1) >= 0) return false;
  bytes.replace(at, from.size(), to);
  return f.seek(0) && f.write(bytes) == bytes.size();
}
