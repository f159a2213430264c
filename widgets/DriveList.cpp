#include "widgets/DriveList.h"

#include "core/Drives.h"

#include <QDir>

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!loading_) emit driveChanged(root());
  });
  reload();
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
