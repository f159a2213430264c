#pragma once
// The wizard's tests on leaving its settings step (entering step 4) and its
// destination step (entering step 5). The first test that fails names its
// message, title and the control that gets the focus; the tests after it are
// not made.
#include <QString>
#include <optional>

namespace audioimport {

struct StepFailure {
  QString text;
  QString title;
  QString focus;  // objectName of the control to focus; empty: none
};

// The texts of step 3 as typed.
struct SettingsTexts {
  QString separator;  // txtSep
  QString language;   // cobTaal
  QString genre;      // cobGenre
  QString tempo;      // cobTempo
  QString year;       // txtJaar
  QString hours;      // txtUren
  QString mix;        // txtMix
};

// Tests the settings in their order. Once the separator, the three defaults
// and the year pass, the mix is rewritten as the decimal text of its value
// ("00250" becomes "250", an empty box "0"); a mix that is no 32-bit number
// fails there, before the hours are tested.
std::optional<StepFailure> checkSettings(SettingsTexts& t);

// A copy's destination: an absolute existing folder that is not the source
// folder. The same folder is the same folder on disk ("..", links resolved);
// names that differ in letter case are different folders.
std::optional<StepFailure> checkDestination(const QString& destination, const QString& sourceFolder);

// Whole numbers as the number-only boxes hold them: digits only.
std::optional<qint64> digitsValue(const QString& text);

}  // namespace audioimport
