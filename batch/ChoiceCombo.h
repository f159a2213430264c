#pragma once
// A drop-down list with an editable box whose typed text chooses no entry:
// only a pick in the list (the mouse, the arrow keys, the drop-down) makes an
// entry chosen; typing makes the choice none again, whatever the text says.
#include <QComboBox>

class ChoiceCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceCombo(QWidget* parent = nullptr);
  // The chosen entry; -1 when none is (nothing picked, or text typed since).
  int chosen() const { return currentIndex(); }
};
