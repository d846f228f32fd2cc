#include "core/update/version.hpp"

#include <algorithm>
#include <charconv>

namespace wendloft {
namespace {

// The value of a run of ASCII digits that fits in 64 bits.
std::optional<std::uint64_t> decimal_u64(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto dot = text.find('.');
    pieces.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return pieces;
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const auto a_number = decimal_u64(a);
  const auto b_number = decimal_u64(b);
  if (a_number && b_number) return *a_number <=> *b_number;
  if (a_number) return std::strong_ordering::less;
  if (b_number) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_releases(std::string_view a, std::string_view b) {
  const auto a_ids = split_dots(a);
  const auto b_ids = split_dots(b);
  for (std::size_t i = 0; i < std::min(a_ids.size(), b_ids.size()); ++i) {
    if (const auto order = compare_identifiers(a_ids[i], b_ids[i]); order != 0) return order;
  }
  return a_ids.size() <=> b_ids.size();
}

}  // namespace

std::optional<std::uint64_t> next_version_number(VersionNumberSplitter& splitter) {
  if (splitter.done_) return std::nullopt;
  const auto dot = splitter.rest_.find('.');
  const std::string_view piece = splitter.rest_.substr(0, dot);
  if (dot == std::string_view::npos) {
    splitter.done_ = true;
  } else {
    splitter.rest_.remove_prefix(dot + 1);
  }
  return decimal_u64(piece).value_or(0);
}

UpdateVersion parse_version(std::string_view text) {
  UpdateVersion version;
  std::string_view numeric = text;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    numeric = text.substr(0, dash);
    version.pre = std::string(text.substr(dash + 1));
  }
  VersionNumberSplitter splitter(numeric);
  while (const auto number = next_version_number(splitter)) version.numbers.push_back(*number);
  return version;
}

std::strong_ordering compare_versions(const UpdateVersion& a, const UpdateVersion& b) {
  const std::size_t n = std::max(a.numbers.size(), b.numbers.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x = i < a.numbers.size() ? a.numbers[i] : 0;
    const std::uint64_t y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x <=> y;
  }
  if (!a.pre && !b.pre) return std::strong_ordering::equal;
  if (!a.pre) return std::strong_ordering::greater;
  if (!b.pre) return std::strong_ordering::less;
  return compare_pre_releases(*a.pre, *b.pre);
}

}  // namespace wendloft
