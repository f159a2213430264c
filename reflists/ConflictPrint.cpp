#include "reflists/ConflictPrint.h"

namespace conflictprint {

// The report layer runs the template here once it is part of the program.
void print(QWidget*) {}

}  // namespace conflictprint
