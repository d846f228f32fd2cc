#pragma once
// What the scanner knows about one photo region: model outputs, its combined
// score, and the records it keeps of images and screen places across ticks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/vision/image_view.hpp"

namespace wendloft {

// First-stage outputs of one image; the three cues are the Tessarn vision cues.
struct Stage1Result {
  bool has_cues = false;
  float swimwear = 0;
  float underwear = 0;
  float revealing = 0;
  float score = 0;
  bool operator==(const Stage1Result&) const = default;
};

// Closer-look outputs.
struct Stage2Result {
  bool present = false;
  float neutral = 0;
  float low = 0;
  float medium = 0;
  float high = 0;
  bool operator==(const Stage2Result&) const = default;
};

struct RegionScore {
  bool overruled = false;
  double cue_score = 0;               // the vision-cue score before any overrule
  std::optional<std::string> looks;   // the winning cue's name, only when the cue decided
  std::string category;               // "explicit" or "suggestive"
  std::string source = "screen";
  std::optional<std::string> agreement;  // "one_model" or "two_models"
  double score = 0;
};

// Why a region was or would be queued for a closer look.
enum class RegionCue : std::uint8_t { none, marqo, skin, window, always, tessarn_vision };
std::string_view cue_word(RegionCue cue);

// A region's rectangle in the pixels of the level the scan tick works at.
using RegionRect = PixelRect;

struct RegionCandidate {
  std::optional<std::uint64_t> hash;  // the region's dhash64; none for the window region
  std::uint64_t display = 0;
  RegionRect rectangle;
  Stage1Result stage1;
  float skin = 0;  // share of skin-coloured pixels
  RegionCue cue = RegionCue::none;
};

struct SeenEntry {
  std::uint64_t hash = 0;
  std::int64_t last_seen = 0;
  Stage1Result stage1;
  Stage2Result stage2;
  bool settled = false;  // scored in full, not waiting for a closer look
  bool marked = false;
};

struct RegionSlot {
  std::uint64_t neutral_state = 0;  // 1: the closer look last called this place neutral
  std::int64_t neutral_at = 0;
  std::uint64_t display = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int64_t queued_at = 0;
  std::int64_t backoff_ms = 0;  // wait before the next closer look
  std::int64_t last_seen = 0;
  bool pending = false;         // queued and not yet looked at
  bool urgent_hit = false;      // the last score reached the urgent cut-off
};

// The tick's best image so far.
struct BestImage {
  double score = 0;
  std::string category;
  std::string source;
  std::optional<std::string> agreement;
  std::optional<std::string> looks;
  std::string text;  // the image's log text with its remarks
  std::uint64_t display = 0;
  RegionRect rectangle;
};

inline constexpr std::size_t SEEN_CACHE_CAPACITY = 64;
inline constexpr std::size_t REGION_SLOT_CAPACITY = 16;

}  // namespace wendloft
