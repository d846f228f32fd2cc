#pragma once
// Version texts of the update feed and their order: dotted numbers compared
// with zero padding, then a pre-release part ranked as Semantic Versioning does.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft {

struct UpdateVersion {
  // The dotted numbers before the first '-'; never empty.
  std::vector<std::uint64_t> numbers;
  // Everything after the first '-' (possibly empty); unset without a '-'.
  std::optional<std::string> pre;
};

// Yields the dotted numbers of a version's numeric part one by one. A piece
// that is empty, holds anything but 0-9 or passes the 64-bit range reads as 0.
class VersionNumberSplitter {
 public:
  explicit VersionNumberSplitter(std::string_view numeric_part) : rest_(numeric_part) {}
  friend std::optional<std::uint64_t> next_version_number(VersionNumberSplitter& splitter);

 private:
  std::string_view rest_;
  bool done_ = false;
};

std::optional<std::uint64_t> next_version_number(VersionNumberSplitter& splitter);

// Never fails: the first '-' splits off the pre-release part.
UpdateVersion parse_version(std::string_view text);

// A total order: numbers first, then a release above its pre-releases, then
// the pre-release identifiers pairwise.
std::strong_ordering compare_versions(const UpdateVersion& a, const UpdateVersion& b);

}  // namespace wendloft
