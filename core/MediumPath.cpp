/*
 * Finds a catalogue's file on a mounted medium. locate checks the catalogue text with
 * catpath::onMedium, findNames walks its components down from the root one folder at a time, and
 * catpath::placeUnder keeps the result under the root. Each component is tried as spelled first,
 * so only a miss costs a folder listing.
 */
#include "core/MediumPath.h"

#include "core/CaseFold.h"
#include "core/FileDelete.h"
#include "core/FileUtility.h"

#include <QDir>

namespace medium {
namespace {

// An entry of any kind, a link that leads nowhere included.
bool present(const QString& path) { return fileutil::entryAt(path) != fileutil::PathEntry::Nothing; }

// The one entry of folder that equals name without regard to case.
std::optional<QString> caseBlindEntry(const QString& folder, const QString& name) {
  const QString wanted = casefold::fold(name);
  std::optional<QString> match;
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& e : entries) {
    if (casefold::fold(e) != wanted) continue;
    // With no entry matching, or a folder that cannot be listed, the loop ends with match empty,
    // so the result is nullopt as well.
    if (match) return std::nullopt;  // two candidates: the catalogue does not say which
    match = e;
  }
  return match;
}

}  // namespace

std::optional<QStringList> findNames(const QString& root, const QStringList& names) {
  QStringList out;
  QString at = root;
  for (const QString& name : names) {
    // For the example in the header, "A.MP2" is missing under "1970", the scan finds "a.mp2", and
    // that spelling goes into the result and into the next path.
    QString next = fileutil::join(at, name);
    if (!present(next)) {
      const std::optional<QString> e = caseBlindEntry(at, name);
      if (!e) return std::nullopt;
      next = fileutil::join(at, *e);
      out << *e;
    } else {
      out << name;
    }
    at = next;
  }
  return out;
}

Located locate(const catpath::Root& root, const QString& catalogueText, catpath::Form form) {
  Located l;
  const catpath::Parts parts = catpath::onMedium(catalogueText, form);
  if (!parts.ok()) {
    l.fault = parts.fault;
    return l;
  }
  const std::optional<QStringList> names = findNames(root.path(), parts.names);
  // A file that is not there keeps Fault::None and an empty path, which found() reads as not
  // found.
  if (!names) return l;
  const std::optional<QString> path = catpath::placeUnder(root, *names, catpath::Use::Read);
  if (!path) {
    l.fault = catpath::Fault::OutsideRoot;
    return l;
  }
  l.path = *path;
  return l;
}

}  // namespace medium
