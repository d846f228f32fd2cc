#pragma once
// The explicit and context keyword lists the scanner matches, built in or from the tuning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tuning/tuning.hpp"

namespace wendloft {

struct KeywordSets {
  std::vector<std::string> explicit_words;
  std::vector<std::string> context_words;
  // An explicit word in page or screen text counts without an image's support.
  bool explicit_alone = false;
  bool operator==(const KeywordSets&) const = default;
};

// One pattern per line: trimmed, lower-cased; empty lines and "#" comments dropped.
std::vector<std::string> parse_keyword_list(std::string_view text);

// Each list from the tuning when it gives one (an empty list empties that set),
// else the built-in one; explicit_alone only when the tuning says needSupport false.
KeywordSets build_keyword_sets(const std::optional<Keywords>& keywords);

// Takes `next` and logs the list sizes when it differs from `current`; returns
// whether it did.
bool log_keyword_sets(KeywordSets& current, KeywordSets next);

}  // namespace wendloft
