/*
 * Chooses the writer: a factory given to setFactory wins; otherwise a non-empty
 * QUARNEL_CD_RECORDER gives a FolderRecorder on that folder, and otherwise a BurnRecorder.
 */
#include "cdwriter/Recorders.h"

#include "cdwriter/BurnRecorder.h"
#include "cdwriter/FolderRecorder.h"

namespace cdwriter {
namespace {
Factory& factory() {
  static Factory f;
  return f;
}
}  // namespace

// An empty std::function tests false, so after setFactory with an empty factory this falls back to
// createDefault.
std::unique_ptr<CdWriter> create() { return factory() ? factory()() : createDefault(); }

std::unique_ptr<CdWriter> createDefault() {
  const QString folder = qEnvironmentVariable("QUARNEL_CD_RECORDER");
  if (!folder.isEmpty()) return std::make_unique<FolderRecorder>(folder);
  return std::make_unique<BurnRecorder>();
}

void setFactory(Factory f) { factory() = std::move(f); }

}  // namespace cdwriter
