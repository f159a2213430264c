#pragma once
// The internal track number: the highest tracknr of Audio plus 1, 1 in an empty
// table. A Null number sorts below every number. One indexed query, read again
// for every track so that each stored number counts.
#include "platform/Database.h"

#include <stdexcept>

namespace numbering {

class NumberingFull : public std::runtime_error {
 public:
  NumberingFull();
};

// Throws NumberingFull when the highest number is already the largest 32-bit value.
qint32 nextTrackNumber(const Database& tracks);

}  // namespace numbering
