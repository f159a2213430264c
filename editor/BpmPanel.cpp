#include "editor/BpmPanel.h"

#include "data/TextNumbers.h"
#include "editor/EditRequest.h"
#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QPushButton>

BpmPanel::BpmPanel(const EditorControls& ui, QObject* parent) : QObject(parent), ui_(ui) {
  // The display shows whatever it is given, also a text longer than its seven places.
  ui_.ledBPM->setMaxLength(32767);
  connect(ui_.cmdCountBPM, &QPushButton::clicked, this, [this] { guarded([this] { tap(); }); });
  connect(ui_.cmdResetBPM, &QPushButton::clicked, this, [this] { guarded([this] { reset(); }); });
  onEditRequest(ui_.ledBPM, [this] { guarded([this] { typeValue(); }); });
}

void BpmPanel::tap() {
  if (const auto bpm = counter_.tap()) ui_.ledBPM->setText(textnum::bpmText(*bpm));
}

void BpmPanel::reset() {
  counter_.reset();
  ui_.ledBPM->setText(QStringLiteral("0"));
}

void BpmPanel::typeValue() {
  const auto answer =
      msg::input(QStringLiteral("geef de gewenste BPM-waarde"), QStringLiteral("BPM bepaling"), ui_.ledBPM->text());
  // Kept as typed; the save tells whether it is a number. Nothing (or Cancel) shows "0".
  const QString text = answer.value_or(QString());
  ui_.ledBPM->setText(text.isEmpty() ? QStringLiteral("0") : text);
}
