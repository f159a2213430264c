#include "core/HeldBy.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <vector>

namespace heldby {
namespace {

// The window thread's entries.
std::vector<Entry*>& entries() {
  static std::vector<Entry*> all;
  return all;
}

}  // namespace

Entry::Entry(QString title, std::function<bool(const QString&)> holds)
    : Entry([title = std::move(title)] { return title; }, std::move(holds)) {}

Entry::Entry(std::function<QString()> title, std::function<bool(const QString&)> holds)
    : title_(std::move(title)), holds_(std::move(holds)) {
  entries().push_back(this);
}

Entry::~Entry() {
  auto& all = entries();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

QStringList titlesHolding(const QString& databaseFile) {
  QStringList titles;
  // The holders and their connections are the window thread's: an opening
  // on a thread of its own (a check, a print copy) names none.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return titles;
  for (const Entry* e : entries()) {
    const QString title = e->title_ ? e->title_() : QString();
    if (!title.isEmpty() && !titles.contains(title) && e->holds_(databaseFile)) titles << title;
  }
  return titles;
}

}  // namespace heldby
