#pragma once
// The faults a test finds over many runs, one of each kind: each kind fails
// the test once, with the run where it was first seen, however many runs
// show it.
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

class FaultsSeen {
 protected:
  void fault(const QString& kind, const QString& detail = {}) {
    if (!firstSeen_.contains(kind))
      firstSeen_.insert(kind, (detail.isEmpty() ? QString() : detail + QStringLiteral(", ")) + where_);
  }
  void faultUnless(bool ok, const QString& kind, const QString& detail = {}) {
    if (!ok) fault(kind, detail);
  }
  void reportFaults() const {
    for (auto it = firstSeen_.cbegin(); it != firstSeen_.cend(); ++it)
      ADD_FAILURE() << it.key().toStdString() << ": first seen with " << it.value().toStdString();
  }

  QString where_;  // the run under way, as a fault names it

 private:
  QMap<QString, QString> firstSeen_;  // by kind
};
