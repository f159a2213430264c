#include "data/SyncJournal.h"

#include "platform/FileUtility.h"

namespace syncjournal {

QString pathFor(Writer w, const Settings& s) {
  if (w == Writer::Editor) return fileutil::join(s.databaseFolder, QStringLiteral("quarsync.mdb"));
  return fileutil::join(fileutil::join(s.syncFolder, QStringLiteral("data")), QStringLiteral("quarsync.mdb"));
}

Database open(Writer w, const Settings& s) {
  if (!s.syncEnabled) return {};
  if (w == Writer::Other && !fileutil::folderExists(s.syncFolder)) return {};
  const QString path = pathFor(w, s);
  if (!fileutil::fileExists(path)) return {};
  return Database::open(path, {QStringLiteral("Audio")});
}

void append(const Database& journal, int action, const Row& columns) {
  Row row;
  row.set(QStringLiteral("Action"), action);
  for (int i = 0; i < columns.size(); ++i) {
    if (columns.columns()[i].compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) continue;
    row.set(columns.columns()[i], columns.at(i));
  }
  journal.insert(QStringLiteral("Audio"), row);
}

}  // namespace syncjournal
