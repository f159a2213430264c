#pragma once
// The printed list of the conflict pairs: every pair of quarnel.mdb in Naam1
// order through the report template rep/quarnel-conflict.rpt. No printer
// installed gives the one warning; any other failure ends the print silently.
class QWidget;

namespace conflictprint {

inline constexpr const char* kTemplate = "quarnel-conflict.rpt";

void print(QWidget* owner);

}  // namespace conflictprint
