#include "app/CheckNum.h"

namespace numbering {
void checkNum(QWidget*) {}
}
