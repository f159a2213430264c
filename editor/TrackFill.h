#pragma once
// Filling the track row from the editor's values: every column the editor
// writes, converted to the column's type, with the dash rule and the columns
// written only when their box is filled. The TAG code (when the box is empty)
// and the track number of a new track are the save's.
#include "editor/EditorValues.h"
#include "core/Row.h"

#include <stdexcept>

namespace trackfill {

class FillError : public std::runtime_error {
 public:
  explicit FillError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// The columns of the pending track row, in the order they are written. An
// empty score box writes 0. Throws FillError for a text that does not convert
// (the checks run first, so the window never meets it).
Row fillTrackRow(const EditorValues& v);

// The dash rule: "-" for an empty box, any other text unchanged (blanks too).
QString dashed(const QString& text);

}  // namespace trackfill
