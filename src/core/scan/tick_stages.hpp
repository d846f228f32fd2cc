#pragma once
// The stages of one scan tick, in the order scan_tick runs them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/captured_frame.hpp"
#include "core/scan/scan_result.hpp"
#include "core/scan/tick_record.hpp"
#include "core/scoring/score_region.hpp"

namespace wendloft {

// Housekeeping at the start: pipeline line, closer-look model choice, per-tick
// cap, display list, idle unloading, pruning, the score settings.
void begin_tick(TickRecord& tick, ScannerState& state);

// The foreground window, its title hash, search query and title keywords, and
// the test input in the title.
void read_window_title(TickRecord& tick, ScannerState& state);

// Each display in list order: frame, analysis, photo regions, first stage,
// queueing for the closer look, then its screen text.
void scan_displays(TickRecord& tick, ScannerState& state);

// The screen-text step of a display that was analysed this tick.
void read_screen_text(TickRecord& tick, ScannerState& state, std::size_t display, const CapturedFrame& analysis);
// A display that was not analysed: its last read words count again while its
// picture is unchanged; a failed display loses them.
void carry_screen_words(TickRecord& tick, ScannerState& state, std::size_t display);

// The closer look over the queued regions, within the per-tick cap and the
// per-minute budget; when it cannot run at all every queued region is scored
// from its first stage alone.
void run_closer_looks(TickRecord& tick, ScannerState& state);

// Each display's last finding carried over while it shows nothing new.
void carry_last_results(TickRecord& tick, ScannerState& state);

// Whether a keyword hit decides the tick, and the finding it makes.
void decide_keywords(TickRecord& tick, ScannerState& state);

// Summary line, hold and confirm, wrap-up, events and the result.
void confirm_and_report(TickRecord& tick, ScannerState& state, bool test_mode, ScanResult& result);

// The end-of-tick bookkeeping (after the confirmation remark is known).
void wrap_up(TickRecord& tick, ScannerState& state, std::string_view remark);

// The scoring view of the scanner state.
ScoringContext scoring_context(TickRecord& tick, ScannerState& state);

// Most closer looks in one tick: max(2, ⌈per_minute × interval / 60,000⌉), saturating.
std::uint64_t stage2_tick_cap(std::uint64_t per_minute, std::int64_t interval_ms);

// How long a held finding waits for its confirmation: interval × 5 / 2 + 1,000 ms, saturating.
std::int64_t confirmation_window_ms(std::int64_t interval_ms);

}  // namespace wendloft
