#pragma once
// A drive list: a drop-down of the drives (core/Drives.h), each item the
// drive's root folder. It starts on the drive holding the current folder, else
// on the first, without reporting a change; from then on every change of the
// current drive, by the user or by the program, is reported once. A user who
// chooses the current drive again from the open list is told apart
// (driveChosenAgain): no change, and nothing a window must follow.
#include <QComboBox>
#include <QString>

class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);

  // Reads the drives again and goes to the drive holding the current folder,
  // reporting nothing.
  void reload();

  // The current drive's root folder; empty when there is no drive.
  QString root() const;
  // Makes the drive of that root current (reported when it differs from the
  // current one); false when the list has no such drive.
  bool setRoot(const QString& root);

  void showPopup() override;

 signals:
  void driveChanged(const QString& root);
  // The user chose the drive that was current already.
  void driveChosenAgain(const QString& root);

 private:
  bool loading_ = false;
  // The current drive changed since the list was last opened: the choice
  // that follows is no choice of the same drive.
  bool changed_ = false;
};
