/*
 * Holds a bounded cache of pages by page number, with recent_ ordering them most recently used
 * first so the least recently used is dropped at maxPages_. row() goes through page(), which
 * reuses the page found last, rereads a held page whose age differs from age_ (by its keys once
 * readAgainByKeys was called), and reads a missing page through reader_. outdate() only moves the
 * age on, so held rows keep their places until asked for.
 */
#include "data/PagedRows.h"

#include "core/Database.h"

#include <utility>

PagedRows::PagedRows(int pageSize, int maxPages, Reader reader, Failed failed)
    : pageSize_(pageSize), maxPages_(maxPages), reader_(std::move(reader)), failed_(std::move(failed)) {}

void PagedRows::readAgainByKeys(int keyColumn, ReaderByKeys reader) {
  keyColumn_ = keyColumn;
  byKeys_ = std::move(reader);
}

void PagedRows::outdate() const {
  // Marks every held page stale without reading; forgetting the last page keeps page() from
  // returning it unchecked.
  ++age_;
  lastPageNo_ = -1;
  lastPage_ = nullptr;
}

void PagedRows::fail(const QString& message) const {
  // Only the first failure since reset() reaches the owner.
  if (failureTold_) return;
  failureTold_ = true;
  failed_(message);
}

bool PagedRows::read(int pageNo, Page& rows, const Held* outdated) const {
  try {
    if (outdated && byKeys_) {
      // The same rows in the same places, as they are now; a key whose row
      // is gone keeps its place as an empty row that still carries the key.
      QVector<qint64> keys;
      keys.reserve(outdated->rows.size());
      // A row too short for the key column asks for key 0.
      for (const Values& r : outdated->rows) keys << (keyColumn_ < r.size() ? r[keyColumn_].toLongLong() : 0);
      rows = byKeys_(keys);
    } else {
      // Page 3 with a page size of 50 reads 50 rows from place 150.
      rows = reader_(pageNo * pageSize_, pageSize_);
    }
  } catch (const DbError& e) {
    fail(e.message());
    return false;
  }
  return true;
}

const PagedRows::Page* PagedRows::page(int pageNo) const {
  if (pageNo == lastPageNo_) return lastPage_;
  auto it = pages_.find(pageNo);
  if (it != pages_.end() && it->age != age_) {
    Page rows;
    if (!read(pageNo, rows, &it.value())) {
      // A stale page that cannot be reread is dropped, so the next ask reads it as a new page.
      pages_.remove(pageNo);
      recent_.removeOne(pageNo);
      return nullptr;
    }
    it->rows = std::move(rows);
    it->age = age_;
  }
  if (it != pages_.end()) {
    recent_.removeOne(pageNo);
    recent_.prepend(pageNo);
  } else {
    Page rows;
    if (!read(pageNo, rows, nullptr)) return nullptr;
    while (recent_.size() >= maxPages_) pages_.remove(recent_.takeLast());
    recent_.prepend(pageNo);
    it = pages_.insert(pageNo, Held{std::move(rows), age_});
  }
  // Held in the hash: the pointer lasts until the hash changes, which drops it.
  lastPageNo_ = pageNo;
  lastPage_ = &it->rows;
  return lastPage_;
}

void PagedRows::put(int pageNo, Page rows) {
  if (pageNo < 0) return;
  // Keeps the page number listed once; the insert below replaces its rows.
  if (pages_.contains(pageNo)) recent_.removeOne(pageNo);
  while (recent_.size() >= maxPages_) pages_.remove(recent_.takeLast());
  recent_.prepend(pageNo);
  pages_.insert(pageNo, Held{std::move(rows), age_});
  // The insert may move the hash's entries, so the remembered pointer is dropped.
  lastPageNo_ = -1;
  lastPage_ = nullptr;
}

const PagedRows::Values* PagedRows::row(int place) const {
  if (place < 0) return nullptr;
  const Page* p = page(place / pageSize_);
  // Place 125 with a page size of 50 is row 25 of page 2; a page shorter than that gives nullptr.
  const int i = place % pageSize_;
  return p && i < p->size() ? &(*p)[i] : nullptr;
}

PagedRows::Values* PagedRows::heldRow(int place) {
  if (place < 0) return nullptr;
  auto it = pages_.find(place / pageSize_);
  if (it == pages_.end() || place % pageSize_ >= it->rows.size()) return nullptr;
  return &it->rows[place % pageSize_];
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
