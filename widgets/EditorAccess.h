#pragma once
// The track editor as a reference list's maintenance window uses it: the
// editor's lists are read again when a reference table changed.
#include <QString>

class EditorAccess {
 public:
  virtual ~EditorAccess() = default;
  // Reads this reference table's list again, in name order.
  virtual void reloadList(const QString& table) = 0;
};

// A maintenance window of a reference table closes: the editor reads that
// table's list again when the editor is open; a closed editor is left closed
// (it reads every list when it next loads).
void requeryEditorList(const QString& table);
