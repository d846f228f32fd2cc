// The server's tuning document: whatever reads writes back to the same tuning,
// and the keyword clean-up keeps its bounds.
#include "core/tuning/tuning.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(tuning) {
  const auto tuning = parse_tuning(input);
  if (!tuning) return;
  const auto again = parse_tuning(tuning_pretty_text(*tuning));
  fuzz::require(again.has_value(), "written tuning reads back");
  fuzz::require(tuning_pretty_text(*again) == tuning_pretty_text(*tuning), "written tuning is stable");
  (void)validate_level(tuning->levels ? tuning->levels->medium : std::nullopt);
  if (tuning->keywords) {
    for (const auto& list : {tuning->keywords->explicit_words, tuning->keywords->context_words}) {
      const auto cleaned = clean_keywords(list);
      fuzz::require(!cleaned || cleaned->size() <= 200, "at most 200 cleaned keywords");
    }
  }
}

}  // namespace
}  // namespace wendloft
