#include "core/developer/override_ranges.hpp"

namespace wendloft {
namespace {

bool within(double value, double min, double max) { return value >= min && value <= max; }

void keep_if(std::optional<std::string>& word, std::initializer_list<std::string_view> words) {
  if (!word) return;
  for (const std::string_view allowed : words)
    if (*word == allowed) return;
  word.reset();
}

}  // namespace

Developer clean_overrides(Developer developer) {
  for (const OverrideRange& range : OVERRIDE_RANGES) {
    std::optional<double>& value = developer.*range.field;
    if (value && !within(*value, range.min, range.max)) value.reset();
  }
  if (const auto& t = developer.thresholds;
      t && !(within(t->digest, 0, 1) && within(t->urgent, 0, 1) && t->digest <= t->urgent))
    developer.thresholds.reset();
  keep_if(developer.stage2_mode, {"off", "flags", "always"});
  keep_if(developer.stage2_model, {"freepik", "mobilenet"});
  return developer;
}

}  // namespace wendloft
