#include "core/keywords/keyword_sets.hpp"

#include <fmt/format.h>

#include "core/keywords/builtin_lists.hpp"
#include "core/log/log.hpp"
#include "core/text/unicode.hpp"

namespace wendloft {

std::vector<std::string> parse_keyword_list(std::string_view text) {
  std::vector<std::string> patterns;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string pattern = unicode::to_lower(unicode::trim_white_space(line));
    if (pattern.empty() || pattern.starts_with('#')) continue;
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

KeywordSets build_keyword_sets(const std::optional<Keywords>& keywords) {
  KeywordSets sets;
  if (keywords && keywords->explicit_words) {
    sets.explicit_words = *keywords->explicit_words;
  } else {
    sets.explicit_words = parse_keyword_list(BUILTIN_EXPLICIT_KEYWORDS);
  }
  if (keywords && keywords->context_words) {
    sets.context_words = *keywords->context_words;
  } else {
    sets.context_words = parse_keyword_list(BUILTIN_AMBIGUOUS_KEYWORDS);
  }
  sets.explicit_alone = keywords && keywords->need_support == false;
  return sets;
}

bool log_keyword_sets(KeywordSets& current, KeywordSets next) {
  if (next == current) return false;
  log_line_owned(fmt::format("keywords explicit={} context={}", next.explicit_words.size(), next.context_words.size()));
  current = std::move(next);
  return true;
}

}  // namespace wendloft
