#include "core/CataloguePath.h"

#include "core/FileUtility.h"
#include "core/NativeName.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace catpath {
namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

bool hasControlCharacter(const QString& s) {
  for (QChar c : s)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

bool startsWithDrive(const QString& s) {
  return s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].unicode() < 128 && s[0].isLetter();
}

Parts fail(Fault f) {
  Parts p;
  p.fault = f;
  return p;
}

// The checks both directions share. rootAllowed: a leading separator stands for
// the medium's root (old form) instead of making the path absolute.
Parts split(const QString& text, bool rootAllowed) {
  if (text.isEmpty()) return fail(Fault::Empty);
  if (hasControlCharacter(text)) return fail(Fault::ControlCharacter);
  if (startsWithDrive(text)) return fail(Fault::DrivePrefix);
  int start = 0;
  if (isSeparator(text[0])) {
    // Two leading separators name another machine.
    if (!rootAllowed || (text.size() > 1 && isSeparator(text[1]))) return fail(Fault::Absolute);
    start = 1;
  }
  Parts p;
  QString name;
  auto take = [&](bool last) -> bool {
    if (name.isEmpty()) {
      if (last) p.fault = Fault::NoFileName;
      return !last;  // an empty inner name ("a\\b") is one separator, as Windows reads it
    }
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
      p.fault = Fault::ParentOrSelf;
      return false;
    }
    if (name.contains(QLatin1Char(':'))) {
      p.fault = Fault::DrivePrefix;
      return false;
    }
    p.names << name;
    name.clear();
    return true;
  };
  for (int i = start; i < text.size(); ++i) {
    if (!isSeparator(text[i])) {
      name += text[i];
      continue;
    }
    if (!take(false)) return fail(p.fault);
  }
  if (!take(true)) return fail(p.fault);
  return p;
}

}  // namespace

Parts onMedium(const QString& text, Form form) { return split(text, form == Form::Old); }

Parts underDestination(const QString& text, Form form) {
  Parts p = split(text, form == Form::Old);
  if (!p.ok() || form == Form::New) return p;
  const bool inCatalogueFolder = isSeparator(text[0]) && p.names.size() >= 2 &&
                                 p.names[0].compare(QLatin1String("kelvasto"), Qt::CaseInsensitive) == 0;
  if (!inCatalogueFolder) return fail(Fault::NotInCatalogueFolder);
  p.names.removeFirst();
  return p;
}

Root::Root(const QString& path) : path_(path) {
  const QFileInfo info(path);
  if (!path.isEmpty() && info.isDir()) canonical_ = info.canonicalFilePath();
}

std::optional<QString> placeUnder(const Root& root, const QStringList& names, Use use) {
  const QString& canonicalRoot = root.canonical();
  if (canonicalRoot.isEmpty()) return std::nullopt;
  if (names.isEmpty()) return std::nullopt;
  // A NUL ends a name at the system's interface: "out\0x" would be opened as "out".
  for (const QString& n : names)
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(QLatin1Char('/')) ||
        n.contains(QChar(0)))
      return std::nullopt;
  const int followed = use == Use::Read ? names.size() : names.size() - 1;
  QString at = canonicalRoot;
  for (int i = 0; i < followed; ++i) {
    const QString next = at + QLatin1Char('/') + names[i];
    struct stat st {};
    if (::lstat(fileutil::nativeName(next).constData(), &st) != 0) break;  // what follows does not exist yet
    // Below a folder without links, a name that is no link is one too.
    if (!S_ISLNK(st.st_mode)) {
      at = next;
      continue;
    }
    const QString resolved = QFileInfo(next).canonicalFilePath();
    if (resolved.isEmpty() || !fileutil::isWithin(canonicalRoot, resolved)) return std::nullopt;  // a broken link or one leading out
    at = resolved;
  }
  return fileutil::join(root.path(), names.join(QLatin1Char('/')));
}

QString describe(Fault f) {
  switch (f) {
    case Fault::None: return {};
    case Fault::Empty: return QStringLiteral("geen pad");
    case Fault::NotInCatalogueFolder: return QStringLiteral("niet in de catalogusmap \\kelvasto");
    case Fault::Absolute: return QStringLiteral("absoluut pad");
    case Fault::DrivePrefix: return QStringLiteral("stationsaanduiding in het pad");
    case Fault::ParentOrSelf: return QStringLiteral("'.' of '..' in het pad");
    case Fault::ControlCharacter: return QStringLiteral("stuurteken in het pad");
    case Fault::NoFileName: return QStringLiteral("geen bestandsnaam");
    case Fault::OutsideRoot: return QStringLiteral("buiten de map waar het hoort");
  }
  return {};
}

}  // namespace catpath
