#pragma once
// The BPM group of the editor: the display `ledBPM` holds the track's tempo
// as text, "TEL" taps it, "RESET" clears it, and a double click (or F2/Enter)
// on the display asks for a typed value, which is kept exactly as typed.
#include "editor/BpmCounter.h"
#include "editor/EditorLayout.h"

#include <QObject>

class BpmPanel : public QObject {
  Q_OBJECT
 public:
  BpmPanel(const EditorControls& ui, QObject* parent);
  BpmCounter& counter() { return counter_; }
  // The window closes: the clock stops.
  void stop() { counter_.reset(); }

 private:
  void tap();
  void reset();
  void typeValue();

  EditorControls ui_;
  BpmCounter counter_;
};
