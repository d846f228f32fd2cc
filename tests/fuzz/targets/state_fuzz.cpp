// "state.json": whatever reads writes back to text that reads to the same state.
#include "core/state/state.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(state) {
  const auto state = parse_state(input);
  if (!state) return;
  const std::string text = state_json_text(*state);
  const auto again = parse_state(text);
  fuzz::require(again.has_value(), "written state reads back");
  fuzz::require(state_json_text(*again) == text, "written state is stable");
}

}  // namespace
}  // namespace wendloft
