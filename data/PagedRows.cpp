#include "data/PagedRows.h"

#include "core/Database.h"

#include <utility>

PagedRows::PagedRows(int pageSize, int maxPages, Reader reader, Failed failed)
    : pageSize_(pageSize), maxPages_(maxPages), reader_(std::move(reader)), failed_(std::move(failed)) {}

const PagedRows::Page* PagedRows::page(int pageNo) const {
  if (pageNo == lastPageNo_) return lastPage_;
  auto it = pages_.find(pageNo);
  if (it != pages_.end()) {
    recent_.removeOne(pageNo);
    recent_.prepend(pageNo);
  } else {
    Page rows;
    try {
      rows = reader_(pageNo * pageSize_, pageSize_);
    } catch (const DbError& e) {
      if (!failureTold_) {
        failureTold_ = true;
        failed_(e.message());
      }
      return nullptr;
    }
    while (recent_.size() >= maxPages_) pages_.remove(recent_.takeLast());
    recent_.prepend(pageNo);
    it = pages_.insert(pageNo, std::move(rows));
  }
  // Held in the hash: the pointer lasts until the hash changes, which drops it.
  lastPageNo_ = pageNo;
  lastPage_ = &it.value();
  return lastPage_;
}

void PagedRows::put(int pageNo, Page rows) {
  if (pageNo < 0) return;
  if (pages_.contains(pageNo)) recent_.removeOne(pageNo);
  while (recent_.size() >= maxPages_) pages_.remove(recent_.takeLast());
  recent_.prepend(pageNo);
  pages_.insert(pageNo, std::move(rows));
  lastPageNo_ = -1;
  lastPage_ = nullptr;
}

const PagedRows::Values* PagedRows::row(int place) const {
  if (place < 0) return nullptr;
  const Page* p = page(place / pageSize_);
  const int i = place % pageSize_;
  return p && i < p->size() ? &(*p)[i] : nullptr;
}

PagedRows::Values* PagedRows::heldRow(int place) {
  if (place < 0) return nullptr;
  auto it = pages_.find(place / pageSize_);
  if (it == pages_.end() || place % pageSize_ >= it->size()) return nullptr;
  return &(*it)[place % pageSize_];
}

void PagedRows::setInHeldRows(int column, const QVariant& value) {
  for (Page& p : pages_)
    for (Values& r : p)
      if (column < r.size()) r[column] = value;
}

void PagedRows::clear() {
  pages_.clear();
  recent_.clear();
  lastPageNo_ = -1;
  lastPage_ = nullptr;
}

void PagedRows::reset() {
  clear();
  failureTold_ = false;
}
