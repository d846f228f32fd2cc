// The title step of the scan tick: the foreground window, its title's hash, the
// typed search, the title's keywords and the test input in it.
#include "core/scan/title_signals.hpp"

#include "core/browser/process_identity.hpp"
#include "core/browser/test_input.hpp"
#include "core/crypto/siphash.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/text/unicode.hpp"

namespace wendloft {

namespace {

constexpr double TEST_INPUT_SCORE = 0.95;

// The ending stands as a word: at the end of the title or before a character
// that is neither a letter, a digit nor "_".
bool ends_as_word(std::string_view title, std::size_t end) {
  if (end >= title.size()) return true;
  const char32_t next = unicode::decode_at(title, end).code_point;
  return next != U'_' && !unicode::is_alphanumeric(next);
}

}  // namespace

std::uint64_t title_hash(std::string_view lower_title) {
  std::string bytes(lower_title);
  bytes += '\xff';
  return siphash13(SipKey{0, 0}, bytes);
}

TitleParts split_search_title(std::string_view lower_title) {
  std::optional<std::size_t> earliest;
  for (const std::string_view suffix : SEARCH_SUFFIXES) {
    for (std::size_t at = lower_title.find(suffix); at != std::string_view::npos;
         at = lower_title.find(suffix, at + 1)) {
      if (earliest && at >= *earliest) break;
      if (ends_as_word(lower_title, at + suffix.size())) {
        earliest = at;
        break;
      }
    }
  }
  if (earliest && *earliest > 0) {
    const std::string_view before = unicode::trim_white_space(lower_title.substr(0, *earliest));
    if (!before.empty()) return TitleParts{std::string(before), lower_title.substr(*earliest)};
  }
  return TitleParts{std::nullopt, lower_title};
}

void read_window_title(TickRecord& tick, ScannerState& state) {
  tick.window = read_foreground_window(tick.services.windows);
  if (tick.window && tick.window->process_id)
    tick.window_stem = process_image_stem(tick.services.process_images, *tick.window->process_id);
  const std::string_view title = tick.window ? std::string_view(tick.window->lower_title) : std::string_view();

  const std::uint64_t hash = title_hash(title);
  state.title_still = hash == state.title_hash && hash != state.ocr_title_hash;
  state.title_hash = hash;

  const TitleParts parts = split_search_title(title);
  const std::optional<std::string_view> query =
      parts.query ? std::optional<std::string_view>(*parts.query) : std::nullopt;
  if (auto hit = match_keywords(parts.matched, std::nullopt, query, state.keywords))
    tick.keyword_hits.push_back(TickKeywordHit{std::move(*hit), HitPlace::title});

  if (tick.test_mode && is_test_input(title)) tick.test_score = TEST_INPUT_SCORE;
}

}  // namespace wendloft
