#include "widgets/DriveList.h"

#include "core/Drives.h"

#include <QDir>

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!loading_) emit driveChanged(root());
    changed_ = true;
  });
  // A choice comes after its change (the keyboard and the wheel only ever
  // choose another drive); one without a change is the same drive again.
  connect(this, &QComboBox::activated, this, [this](int) {
    const bool again = !changed_;
    changed_ = false;
    if (again && currentIndex() >= 0) emit driveChosenAgain(root());
  });
  reload();
}

void DriveList::showPopup() {
  changed_ = false;
  QComboBox::showPopup();
}

void DriveList::reload() {
  loading_ = true;
  clear();
  const QStringList roots = drives::roots();
  for (const QString& r : roots) addItem(r, r);
  const int start = findData(drives::rootHolding(QDir::currentPath()));
  setCurrentIndex(start >= 0 ? start : (count() > 0 ? 0 : -1));
  loading_ = false;
}

QString DriveList::root() const { return currentData().toString(); }

bool DriveList::setRoot(const QString& root) {
  const int i = findData(root);
  if (i < 0) return false;
  setCurrentIndex(i);  // reports the change only when the drive differs
  return true;
}
