#include "core/scoring/region_log.hpp"

#include <fmt/format.h>

#include "core/text/unicode.hpp"

namespace wendloft {

std::string image_log_text(const Stage1Result& stage1, const std::optional<Stage2Result>& stage2,
                           ModelSlot closer_slot, bool overruled, double cue_score) {
  std::string text = fmt::format("image marqo={:.2f}", stage1.score);
  if (stage1.has_cues)
    text += fmt::format(" tessarn-vision={:.2f}/{:.2f}/{:.2f}", stage1.swimwear, stage1.underwear, stage1.revealing);
  if (stage2 && stage2->present)
    text += fmt::format(" {}={:.2f}/{:.2f}/{:.2f}/{:.2f}", slot_info(closer_slot).name, stage2->neutral, stage2->low,
                        stage2->medium, stage2->high);
  if (overruled) text += fmt::format(" overruled={:.2f}", cue_score);
  return text;
}

std::string region_log_line(const Stage1Result& stage1, const std::optional<Stage2Result>& stage2,
                            ModelSlot closer_slot, bool overruled, double cue_score, float skin, RegionCue cue,
                            double score) {
  const std::string image = image_log_text(stage1, stage2, closer_slot, overruled, cue_score);
  return fmt::format("region {} skin={:.2f} cue={} score={:.2f}", std::string_view(image).substr(6), skin,
                     cue_word(cue), score);
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) end += unicode::decode_at(text, end).length;
  return std::string(text.substr(0, end));
}

}  // namespace wendloft
