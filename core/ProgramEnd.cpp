/*
 * Keeps work tied to a QObject through a QPointer and runs it once. The first add made while an
 * application object exists connects run to aboutToQuit.
 */
#include "core/ProgramEnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

namespace programend {
namespace {

struct Entry {
  QPointer<QObject> owner;
  std::function<void()> work;
};

std::vector<Entry>& entries() {
  static std::vector<Entry> e;
  return e;
}

}  // namespace

void add(QObject* owner, std::function<void()> work) {
  static bool connected = false;
  if (!connected && QCoreApplication::instance()) {
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { run(); });
    connected = true;
  }
  auto& e = entries();
  // Entries whose owner is gone are dropped here, so the list does not grow.
  e.erase(std::remove_if(e.begin(), e.end(), [](const Entry& x) { return !x.owner; }), e.end());
  e.push_back({owner, std::move(work)});
}

void run() {
  std::vector<Entry> now;
  // Swapping empties the list first, so a second run finds nothing.
  now.swap(entries());
  for (Entry& e : now)
    if (e.owner) e.work();
}

}  // namespace programend
