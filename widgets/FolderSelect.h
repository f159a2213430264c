#pragma once
// isFolder: the folder chooser of the settings window. Set the instruction and
// the start folder, choose, then read the chosen folder or whether the user
// cancelled. The dialog itself goes through the message layer.
#include <QObject>
#include <QString>

class FolderSelect : public QObject {
  Q_OBJECT
 public:
  explicit FolderSelect(QObject* parent = nullptr);

  void setInstruction(const QString& text) { instruction_ = text; }
  void setStartFolder(const QString& folder) { start_ = folder; }
  // Shows the chooser; true when a folder was chosen.
  bool choose();
  QString chosenFolder() const { return chosen_; }
  bool cancelled() const { return cancelled_; }

 private:
  QString instruction_;
  QString start_;
  QString chosen_;
  bool cancelled_ = false;
};
