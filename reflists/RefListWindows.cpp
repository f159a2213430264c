#include "reflists/RefListWindows.h"

#include "app/WindowRegistry.h"

void defineRefListWindows() {}
