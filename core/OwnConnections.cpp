#include "core/OwnConnections.h"

#include "core/Quietly.h"
#include "core/SideFiles.h"

#include <algorithm>
#include <vector>

namespace ownconnections {
namespace {

// The window thread's holders; whileLetGo runs there too.
std::vector<Holder*>& holders() {
  static std::vector<Holder*> all;
  return all;
}

int& depth() {
  static int d = 0;
  return d;
}

}  // namespace

Holder::Holder(Step letGo, Step takeBack) : letGo_(std::move(letGo)), takeBack_(std::move(takeBack)) {
  holders().push_back(this);
}

Holder::~Holder() {
  auto& all = holders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void whileLetGo(const QString& path, const std::function<void()>& work) {
  const QString file = sidefiles::databaseFileOf(path);
  // Nested (an opening of a holder's own taking back), or nothing this
  // process could free: the connections stay.
  if (depth() > 0 || sidefiles::usedByAnotherProgram(file)) {
    work();
    return;
  }
  // Those that go meanwhile (a window closed by a holder) are not called.
  std::vector<Holder*> let;
  for (Holder* h : holders()) {
    h->letGo_(file);
    let.push_back(h);
  }
  struct TakeBack {
    std::vector<Holder*>& let;
    const QString& file;
    ~TakeBack() {
      --depth();
      for (Holder* h : let)
        if (std::find(holders().begin(), holders().end(), h) != holders().end())
          quietly([&] { h->takeBack_(file); });  // a holder that cannot opens again at its next use
    }
  } takeBack{let, file};
  ++depth();
  work();
}

bool isOf(const Database& db, const QString& databaseFile) {
  return db.isOpen() && sidefiles::databaseFileOf(db.path()) == databaseFile;
}

}  // namespace ownconnections
