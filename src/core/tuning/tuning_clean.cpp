#include "core/text/unicode.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

bool is_cut_off(const std::optional<double>& value) { return value && *value >= 0.0 && *value <= 1.0; }

// Clears members outside 0..1, then both members when they are out of order.
void validate_pair(std::optional<double>& review, std::optional<double>& urgent, bool equal_is_out_of_order) {
  if (!is_cut_off(review)) review.reset();
  if (!is_cut_off(urgent)) urgent.reset();
  if (!review || !urgent) return;
  const bool out_of_order = equal_is_out_of_order ? *review >= *urgent : *review > *urgent;
  if (out_of_order) {
    review.reset();
    urgent.reset();
  }
}

}  // namespace

std::optional<Level> validate_level(const std::optional<Level>& level) {
  if (!level) return std::nullopt;
  Level valid = *level;
  validate_pair(valid.digest, valid.urgent, false);
  validate_pair(valid.suggestive_digest, valid.suggestive_urgent, true);
  validate_pair(valid.tessarn_vision_digest, valid.tessarn_vision_urgent, true);
  validate_pair(valid.tessarn_vision_revealing_digest, valid.tessarn_vision_revealing_urgent, true);
  return valid;
}

std::optional<std::vector<std::string>> clean_keywords(const std::optional<std::vector<std::string>>& entries) {
  if (!entries) return std::nullopt;
  std::vector<std::string> cleaned;
  for (const auto& entry : *entries) {
    if (cleaned.size() == MAX_KEYWORD_ENTRIES) break;
    std::string word = unicode::to_lower(unicode::trim_white_space(entry));
    if (word.empty() || word.front() == '#' || unicode::scalar_count(word) > MAX_KEYWORD_SCALARS) continue;
    cleaned.push_back(std::move(word));
  }
  return cleaned;
}

}  // namespace wendloft
