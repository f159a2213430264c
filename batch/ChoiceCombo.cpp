#include "batch/ChoiceCombo.h"

#include <QLineEdit>
#include <QSignalBlocker>

ChoiceCombo::ChoiceCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  // Leaving the box must not turn a typed text into the entry it spells.
  disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (currentIndex() < 0) return;
    const int cursor = lineEdit()->cursorPosition();
    {
      const QSignalBlocker block(this);
      setCurrentIndex(-1);
    }
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
    emit currentIndexChanged(-1);
  });
  setCurrentIndex(-1);
}
