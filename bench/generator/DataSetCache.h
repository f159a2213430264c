#pragma once
// Generated data sets kept in a cache folder and reused: one subfolder per
// option set (tracks-200000, tracks-200000-u10000, ...), stamped with the
// generator's fingerprint so a changed generator makes them again.
#include "bench/generator/TrackGenerator.h"

#include <QString>

namespace benchgen {

// The data set's folder under root, made first when missing or stale. A set is
// written beside its place and moved in only when whole.
QString cachedDataSet(const QString& root, const Options& options);

}  // namespace benchgen
