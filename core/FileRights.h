#pragma once
// The rights of a file that lies beside another for the same users (the
// files SQLite keeps beside a database: its write-ahead log and the log's
// index), or in a folder for the users of the folder (the export log made
// anew). Whoever makes such a file owns it; its rights must still be the
// model's, or a user who may write the model could not write the file made
// by one who may only read it.
#include <QString>
#include <optional>
#include <sys/types.h>

namespace filerights {

// Gives the file open at fd (a descriptor open for writing, or one opened
// with O_PATH) the model's rights: its owner reads and writes it, and so
// does the model's owner (who can give himself any right on the model
// anyway); the model's group, the users and groups the model's ACL names,
// and everyone else get what they may do with the model, reading and
// writing only (a folder's right to enter it gives nothing). A file that
// has them already is left as it is. Only the owner of the file (or the
// superuser) can do this. Errno-style result;
// EOPNOTSUPP on a file system without ACLs, where the mode bits are set as
// near as they go (the model's owner gets nothing of his own on a file
// another user owns: only the group's and everyone's bits).
int giveLike(const QString& model, int fd);

// Tests only: act as on a file system without ACLs.
void setAclsForTests(bool available);

// The owner and the mode bits of a file in words, as `ls -l` shows them:
// "eigenaar nobody, rechten rw-rw-r--" (a user without a name by number).
// Empty when the file cannot be examined.
QString ownerAndRights(const QString& file);
// The name of the file's owner (its number where it has no name); empty when
// the file cannot be examined.
QString ownerOf(const QString& file);
// A user's name, or its number where it has none.
QString userName(uid_t uid);

// A folder with the sticky bit (mode 1777, as /tmp has) where only a file's
// owner, the folder's owner and root may replace or remove a file: another
// user's file there cannot be renamed over or taken away, however writable
// the file itself is (appending to it is another matter).
struct StickyFolder {
  QString folder;
  QString folderOwner;  // names, or numbers where a user has none
  QString fileOwner;
  QString user;  // this station's, to whom the administrator could give the file
  bool folderOwnedByRoot = false;
  // "de map /srv/db heeft het sticky bit, waardoor alleen de eigenaar van een
  // bestand, de eigenaar van de map (radio) of root het daar kan vervangen"
  // (without the folder's owner where that is root)
  QString said() const;
};
// The folder of `file` when its sticky bit keeps this user from replacing
// or removing the file; nothing when it does not, or the file is not there.
std::optional<StickyFolder> keptByStickyFolder(const QString& file);

}  // namespace filerights
