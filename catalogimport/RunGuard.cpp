/*
 * Admits one work at a time: begin and end flip busy_, clear any stop request and tell apply_.
 */
#include "catalogimport/RunGuard.h"

bool RunGuard::begin(Work w) {
  if (busy_) return false;
  busy_ = true;
  stopRequested_ = false;
  work_ = w;
  if (apply_) apply_(true, w);
  return true;
}

void RunGuard::end() {
  if (!busy_) return;
  busy_ = false;
  stopRequested_ = false;
  if (apply_) apply_(false, work_);
}
