#include "core/HeldBy.h"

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
    : title_(std::move(title)), holds_(std::move(holds)) {
  entries().push_back(this);
}

Entry::~Entry() {
  auto& all = entries();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

QStringList titlesHolding(const QString& databaseFile) {
  QStringList titles;
  for (const Entry* e : entries())
    if (!titles.contains(e->title_) && e->holds_(databaseFile)) titles << e->title_;
  return titles;
}

}  // namespace heldby
