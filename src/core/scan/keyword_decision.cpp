// The closing step of the scan tick's word signals: whether a keyword hit
// decides, and the keyword finding it makes.
#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/scoring/region_log.hpp"

namespace wendloft {

namespace {

constexpr double IMAGE_SUPPORT = 0.3;
constexpr double KEYWORD_SCORE = 0.75;
constexpr std::size_t DETAIL_CHARACTERS = 32;

// The trigger word of a deciding hit, or none when the hit does not decide.
std::optional<std::string_view> trigger_word(const KeywordHit& hit, bool image_support, bool explicit_alone) {
  if (hit.in_address) return "address";
  if (hit.is_explicit && hit.in_search) return "search";
  if (image_support) return "image";
  if (explicit_alone && hit.is_explicit) return "alone";
  return std::nullopt;
}

std::string_view found_word(const TickKeywordHit& decided) {
  if (decided.hit.in_address) return "address";
  if (decided.hit.in_search) return "search";
  return decided.where == HitPlace::title ? "window_title" : "screen_text";
}

}  // namespace

void decide_keywords(TickRecord& tick, ScannerState& state) {
  if (tick.keyword_hits.empty()) return;
  const bool image_support = tick.best.score >= IMAGE_SUPPORT;
  const TickKeywordHit* decided = nullptr;
  std::string_view trigger;
  for (const TickKeywordHit& candidate : tick.keyword_hits) {
    if (auto word = trigger_word(candidate.hit, image_support, state.keywords.explicit_alone)) {
      decided = &candidate;
      trigger = *word;
      break;
    }
    if (image_support) break;  // with an image's support the first hit decides
  }
  if (decided == nullptr) {
    tick.best.description += " kw=~" + log_text(tick.keyword_hits.front().hit.keyword);
    return;
  }
  if (tick.best.score >= KEYWORD_SCORE) return;
  const std::string_view where = decided->where == HitPlace::title ? "title" : "screen text";
  tick.best = Finding{KEYWORD_SCORE,
                      fmt::format("{} keyword kw={} by={}", where, log_text(decided->hit.keyword), trigger),
                      EventDetails{first_characters(decided->hit.keyword, DETAIL_CHARACTERS), "keyword",
                                   std::string(found_word(*decided)), std::nullopt}};
}

}  // namespace wendloft
