// The screen-text step of the scan tick: when a display's text is read, the
// browser's address bar among its lines, the keywords and the test input in it,
// and the words of the last read that count again while the picture stands still.
#include <chrono>

#include "core/browser/address_bar.hpp"
#include "core/browser/process_identity.hpp"
#include "core/browser/test_input.hpp"
#include "core/capture/frame_reads.hpp"
#include "core/ocr/ocr_setup.hpp"
#include "core/ocr/recognize_text.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/vision/dhash.hpp"

namespace wendloft {

namespace {

constexpr double TEST_INPUT_SCORE = 0.95;

// The foreground window covers at least 64 × 64 pixels of this display's image.
bool window_on_display(const TickRecord& tick, const CaptureOutput& output, ImageSize image) {
  return tick.window && address_bar_band(output.desktop, image, tick.window->bounds).has_value();
}

bool read_due(const TickRecord& tick, const ScannerState& state, std::size_t display, bool window_here) {
  const std::int64_t since = tick.now - state.ocr_times[display];
  if (since >= tick.settings.ocr_interval_ms) return true;
  return state.title_still && window_here && since >= tick.settings.ocr_after_title_ms;
}

void count_words(TickRecord& tick, const ScreenWords& words) {
  if (words.domain && !tick.domain) tick.domain = words.domain;
  if (words.hit) tick.keyword_hits.push_back(TickKeywordHit{*words.hit, HitPlace::screen_text});
}

}  // namespace

void read_screen_text(TickRecord& tick, ScannerState& state, std::size_t display, const CapturedFrame& analysis) {
  std::optional<std::uint64_t>& last_hash = state.frame_hashes[display];
  std::optional<ScreenWords>& words = state.screen_words[display];
  const std::uint64_t hash = dhash64(packed_view(analysis.bytes, analysis.width, analysis.height));
  const bool text_changed = frame_changed(last_hash.has_value(), last_hash.value_or(0), hash);
  last_hash = hash;
  if (!text_changed) {
    if (words) count_words(tick, *words);
    return;
  }
  words.reset();

  std::vector<CaptureOutput>& outputs = *state.capture.outputs;
  const CaptureOutput& output = outputs[display];
  const bool window_here = window_on_display(tick, output, ImageSize{analysis.width, analysis.height});
  platform::OcrEngine* engine = tick.services.ocr_engine;
  if (engine == nullptr || !read_due(tick, state, display, window_here)) return;

  const auto started = std::chrono::steady_clock::now();
  const auto add_time = [&] {
    state.stats.ocrMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  };
  const std::uint32_t level =
      ocr_read_level(std::max(output.width, output.height), output.mip_levels, state.ocr_max_dimension);
  auto frame = read_frame(outputs, display, level, false);
  if (!frame) {
    add_time();
    return;
  }
  state.ocr_times[display] = tick.now;
  if (window_here) state.ocr_title_hash = state.title_hash;
  state.stats.ocrRuns += 1;
  auto lines = recognize_text(*engine, *frame);
  add_time();
  if (!lines) return;

  std::string text;
  for (const OcrLine& line : *lines) {
    if (!text.empty()) text += ' ';
    text += line.text;
  }
  ScreenWords found;
  if (window_here && tick.window_stem && is_browser_process(*tick.window_stem))
    found.domain = address_bar_domain(*lines, output.desktop, ImageSize{frame->width, frame->height},
                                      tick.window->bounds);
  const std::optional<std::string_view> domain =
      found.domain ? std::optional<std::string_view>(*found.domain) : std::nullopt;
  found.hit = match_keywords(text, domain, std::nullopt, state.keywords);
  count_words(tick, found);
  words = std::move(found);
  if (tick.test_mode && is_test_input(text)) tick.test_score = std::max(tick.test_score, TEST_INPUT_SCORE);
}

void carry_screen_words(TickRecord& tick, ScannerState& state, std::size_t display) {
  std::optional<ScreenWords>& words = state.screen_words[display];
  if (tick.displays[display].status != FrameStatus::no_new_frame || !state.frame_hashes[display]) {
    words.reset();
    return;
  }
  if (words) count_words(tick, *words);
}

}  // namespace wendloft
