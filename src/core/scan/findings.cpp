// The tick's best finding: images offered by the displays, and each display's
// last finding carried over while it shows nothing new.
#include "core/scan/tick_stages.hpp"

namespace wendloft {

Finding image_finding(const BestImage& image) {
  return Finding{image.score, image.text, EventDetails{image.looks, image.category, image.source, image.agreement}};
}

BestImage image_of(std::size_t display, const RegionRect& rect, const RegionScore& score, std::string text) {
  return BestImage{score.score, score.category, score.source, score.agreement, score.looks,
                   std::move(text), display,    rect};
}

void offer_image(TickRecord& tick, const BestImage& image) {
  if (image.display < tick.displays.size()) {
    BestImage& display_best = tick.displays[image.display].best;
    if (image.score > display_best.score) display_best = image;
  }
  if (image.score > tick.best.score) tick.best = image_finding(image);
}

void carry_last_results(TickRecord& tick, ScannerState& state) {
  if (tick.changed) state.stats.changedTicks += 1;
  for (std::size_t d = 0; d < tick.displays.size() && d < state.last_results.size(); ++d) {
    const DisplayTick& display = tick.displays[d];
    std::optional<LastResult>& last = state.last_results[d];
    const BestImage& now_best = display.best;
    if (display.status == FrameStatus::failed) {
      last.reset();
      continue;
    }
    if (display.status == FrameStatus::new_frame) {
      last.reset();
    } else if (last && last->score > tick.best.score) {
      tick.best = Finding{last->score, last->description + " still=1", last->details};
    }
    if (now_best.score > 0 && (!last || now_best.score > last->score)) {
      const Finding finding = image_finding(now_best);
      last = LastResult{finding.description, finding.score, finding.details};
    }
  }
  if (tick.no_displays) {
    for (auto& last : state.last_results) last.reset();
  }
}

}  // namespace wendloft
