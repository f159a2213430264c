#include "catalogimport/CopyAhead.h"

namespace importrun {

filecopy::CopiesAhead::Planner rowPlanner(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot) {
  return [form, sourceRoot = std::move(sourceRoot), targetRoot = std::move(targetRoot)](const QString& text) {
    return planOf(placeFile(text, form, sourceRoot, targetRoot, true));
  };
}

filecopy::Plan planOf(const PlacedFile& file) { return {file.source, file.target, static_cast<int>(file.fault)}; }

PlacedFile placedFile(const filecopy::Plan& plan) {
  PlacedFile file;
  file.source = plan.source;
  file.target = plan.target;
  file.fault = static_cast<catpath::Fault>(plan.refusal);
  return file;
}

}  // namespace importrun
