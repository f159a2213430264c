#include "tracklist/TrackListWindows.h"

#include "app/WindowRegistry.h"

void defineTrackListWindows() {}
