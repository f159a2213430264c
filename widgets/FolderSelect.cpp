/*
 * Asks for a folder with the set instruction and start folder, keeping the chosen path or
 * recording a cancel.
 */
#include "widgets/FolderSelect.h"

#include "widgets/Messages.h"

FolderSelect::FolderSelect(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("isFolder")); }

bool FolderSelect::choose() {
  const std::optional<QString> f = msg::chooseFolder(instruction_, start_);
  cancelled_ = !f.has_value();
  chosen_ = f.value_or(QString());
  return !cancelled_;
}
