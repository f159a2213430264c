#pragma once
// Paths read from a catalogue database are Windows paths, "\kelvasto\1970\a.mp2"
// in the old catalogue format and "pop\a.mp3" in the new one. Here they become
// Linux path components, checked so that a catalogue row can never name a place
// outside the folder it belongs in: no "..", no ".", no absolute part, no drive
// prefix, no control character, and a file name at the end. Both '\' and '/'
// separate components of such a path.
#include <QString>
#include <QStringList>
#include <optional>

namespace catpath {

enum class Form {
  Old,  // from the medium's root, beginning with the catalogue folder: "\kelvasto\1970\a.mp2"
  New,  // relative to the medium's root: "pop\a.mp3"
};

enum class Fault {
  None,
  Empty,                 // no path at all
  NotInCatalogueFolder,  // an old path that does not begin with "\kelvasto\"
  Absolute,              // a leading separator where none belongs, or a network path
  DrivePrefix,           // "c:" or any other name holding ':'
  ParentOrSelf,          // a "." or ".." component
  ControlCharacter,      // a line break, tab, NUL or other control character
  NoFileName,            // ends in a separator
  OutsideRoot,           // with links resolved it leaves its root, or the root is missing
};

struct Parts {
  QStringList names;  // the components, none empty, "." or ".."
  Fault fault = Fault::None;
  bool ok() const { return fault == Fault::None; }
};

// Where a file lies on the catalogue medium, from the medium's root. An old
// path's leading '\' stands for that root; the catalogue folder is kept.
Parts onMedium(const QString& text, Form form);

// Where a file goes under the destination root. An old path must begin with
// "\kelvasto\" (any case), which is dropped; a new path is taken whole.
Parts underDestination(const QString& text, Form form);

// How the file at the end of a path is used: read through whatever it is, or
// replaced by a rename (a link there is replaced itself, never followed).
enum class Use { Read, Replace };

// A root folder with its links resolved when it is named. A long run names
// its roots once for all its rows; a folder name given where a root is asked
// for is resolved there and then.
class Root {
 public:
  Root(const QString& path);  // NOLINT: a plain folder name is a root resolved now
  const QString& path() const { return path_; }
  // Empty when the root is not an existing folder.
  const QString& canonical() const { return canonical_; }

 private:
  QString path_;
  QString canonical_;
};

// root and names joined with '/', when the result stays under root with every
// link on the way resolved (names that do not exist yet cannot lead out; with
// Use::Replace the file itself is not followed). Nothing when the root is not
// an existing folder, a name is empty, ".", "..", holds '/' or NUL, or the
// path leads out of it.
std::optional<QString> placeUnder(const Root& root, const QStringList& names, Use use);

// A short Dutch description of a fault, for reports.
QString describe(Fault f);

}  // namespace catpath
