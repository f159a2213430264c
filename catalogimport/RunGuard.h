#pragma once
// One guard for the readings and the import runs of the catalogue window:
// while one works, a second cannot start, the controls that would start or
// disturb one are disabled, and Annuleer or a close only asks the work to
// end after its current row; the window closes once it has.
#include <functional>

class RunGuard {
 public:
  enum class Work { Reading, ImportRun };

  // Called with true when work starts and false when it ends; the window
  // disables and enables its controls there.
  void onChange(std::function<void(bool working, Work w)> apply) { apply_ = std::move(apply); }

  bool busy() const { return busy_; }
  Work work() const { return work_; }
  // Starts work; false (and nothing changes) while other work runs.
  bool begin(Work w);
  // Ends the work (the stop request with it).
  void end();

  // Annuleer or a close while work runs: the work ends after its current row.
  void requestStop() { stopRequested_ = busy_; }
  bool stopRequested() const { return stopRequested_; }

  // Starts work for the length of a scope; check started().
  class Scope {
   public:
    Scope(RunGuard& g, Work w) : g_(g), started_(g.begin(w)) {}
    ~Scope() {
      if (started_) g_.end();
    }
    bool started() const { return started_; }

   private:
    RunGuard& g_;
    bool started_;
  };

 private:
  std::function<void(bool, Work)> apply_;
  bool busy_ = false;
  bool stopRequested_ = false;
  Work work_ = Work::Reading;
};
