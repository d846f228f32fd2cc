#include "core/keywords/match.hpp"

#include <unicode/uchar.h>

#include "core/text/unicode.hpp"

namespace wendloft {

namespace {

bool is_word_character(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  const auto code_point = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  const auto category = u_charType(code_point);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

// The character that ends just before `position` (U+FFFD when it is not valid UTF-8).
char32_t character_before(std::string_view text, std::size_t position) {
  std::size_t start = position - 1;
  while (start > 0 && position - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const auto decoded = unicode::decode_at(text, start);
  return start + decoded.length == position ? decoded.code_point : U'\uFFFD';
}

// The offset after any white space from `offset` on.
std::size_t skip_white_space(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    const auto decoded = unicode::decode_at(text, offset);
    if (!unicode::is_white_space(decoded.code_point)) break;
    offset += decoded.length;
  }
  return offset;
}

// The next word of a pattern from `offset` on (empty when none is left).
std::string_view next_word(std::string_view pattern, std::size_t& offset) {
  const std::size_t begin = skip_white_space(pattern, offset);
  std::size_t end = begin;
  while (end < pattern.size()) {
    const auto decoded = unicode::decode_at(pattern, end);
    if (unicode::is_white_space(decoded.code_point)) break;
    end += decoded.length;
  }
  offset = end;
  return pattern.substr(begin, end - begin);
}

struct Stripped {
  std::string_view words;
  bool prefix;
};

Stripped strip_stars(std::string_view pattern) {
  const std::size_t end = pattern.find_last_not_of('*');
  const std::string_view words = end == std::string_view::npos ? std::string_view() : pattern.substr(0, end + 1);
  return {words, words.size() != pattern.size()};
}

// The pattern's words in the domain: the first anywhere, or only at the start of
// a label (after "." or "-"), each further one at once or after one "-"; no right edge.
bool match_in_domain(std::string_view domain, std::string_view words, bool at_label_start_only) {
  std::size_t cursor = 0;
  const std::string_view first = next_word(words, cursor);
  if (first.empty()) return false;
  const std::size_t rest = cursor;
  for (std::size_t at = domain.find(first); at != std::string_view::npos; at = domain.find(first, at + 1)) {
    if (at_label_start_only && at > 0 && domain[at - 1] != '.' && domain[at - 1] != '-') continue;
    std::size_t end = at + first.size();
    std::size_t word_cursor = rest;
    bool matched = true;
    for (std::string_view word = next_word(words, word_cursor); !word.empty(); word = next_word(words, word_cursor)) {
      if (domain.substr(end).starts_with(word)) {
        end += word.size();
      } else if (end < domain.size() && domain[end] == '-' && domain.substr(end + 1).starts_with(word)) {
        end += 1 + word.size();
      } else {
        matched = false;
        break;
      }
    }
    if (matched) return true;
  }
  return false;
}

KeywordHit hit(std::string_view pattern, bool is_explicit, bool in_address, bool in_search) {
  return {std::string(strip_stars(pattern).words), is_explicit, in_address, in_search};
}

}  // namespace

bool is_word_end(std::string_view text, std::size_t position) {
  if (position >= text.size()) return true;
  return !is_word_character(unicode::decode_at(text, position).code_point);
}

std::vector<std::string_view> split_words(std::string_view pattern) {
  std::vector<std::string_view> words;
  std::size_t cursor = 0;
  for (std::string_view word = next_word(pattern, cursor); !word.empty(); word = next_word(pattern, cursor)) {
    words.push_back(word);
  }
  return words;
}

bool match_pattern(std::string_view text, std::string_view pattern) {
  const auto [words, prefix] = strip_stars(pattern);
  std::size_t cursor = 0;
  const std::string_view first = next_word(words, cursor);
  if (text.empty() || first.empty()) return false;
  const std::size_t rest = cursor;
  for (std::size_t at = text.find(first); at != std::string_view::npos; at = text.find(first, at + 1)) {
    if (at > 0 && is_word_character(character_before(text, at))) continue;
    std::size_t end = at + first.size();
    std::size_t word_cursor = rest;
    bool matched = true;
    for (std::string_view word = next_word(words, word_cursor); !word.empty(); word = next_word(words, word_cursor)) {
      const std::size_t start = skip_white_space(text, end);
      if (start == end || !text.substr(start).starts_with(word)) {
        matched = false;
        break;
      }
      end = start + word.size();
    }
    if (matched && (prefix || is_word_end(text, end))) return true;
  }
  return false;
}

std::optional<KeywordHit> match_keywords(std::string_view text, std::optional<std::string_view> domain,
                                         std::optional<std::string_view> search, const KeywordSets& sets) {
  if (domain && !domain->empty()) {
    for (const std::string& pattern : sets.explicit_words) {
      if (match_in_domain(*domain, strip_stars(pattern).words, false)) return hit(pattern, true, true, false);
    }
    for (const std::string& pattern : sets.context_words) {
      if (match_in_domain(*domain, strip_stars(pattern).words, true)) return hit(pattern, false, true, false);
    }
  }
  if (search) {
    for (const std::string& pattern : sets.explicit_words) {
      if (match_pattern(*search, pattern)) return hit(pattern, true, false, true);
    }
  }
  for (const std::string& pattern : sets.explicit_words) {
    if (match_pattern(text, pattern)) return hit(pattern, true, false, false);
  }
  for (const std::string& pattern : sets.context_words) {
    if (match_pattern(text, pattern) || (search && match_pattern(*search, pattern))) {
      return hit(pattern, false, false, false);
    }
  }
  return std::nullopt;
}

}  // namespace wendloft
