#pragma once
// The track card: the stored values of one track on a page of its own,
// through the report template rep/quarnel-track.rpt over the track database.
#include <QtGlobal>

class QWidget;

namespace trackcard {

inline constexpr const char* kTemplate = "quarnel-track.rpt";

// Opens the card of the stored track `id` in a preview. Without any printer
// the user is told so; every other failure (template, database, no such
// track) ends without a message.
void print(qint64 id, QWidget* owner);

}  // namespace trackcard
