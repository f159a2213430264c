#pragma once
// A step whose failure leaves only itself out: the caller goes on without a
// message (a lost speed setting, a reference entry the database refuses).
#include <exception>
#include <utility>

template <class Work>
bool quietly(Work&& work) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
