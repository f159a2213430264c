#pragma once
// A window whose run (an import, a batch, a copy for printing) cannot end at
// once: a close during the run is ignored, the run is asked to stop, and the
// window closes itself after the current step. The main window asks it
// through this whether a refused close is such a wait, and then waits for it.
class CloseAfterRun {
 public:
  virtual ~CloseAfterRun() = default;
  // True from a close during a run until the window has closed itself.
  virtual bool closesAfterRun() const = 0;
};
