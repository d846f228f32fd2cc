#pragma once
// The local routes that only change the saved state.
#include "core/state/session.hpp"

namespace wendloft {

// onboardingComplete := true, saved.
void complete_onboarding(SessionHost& host);

// Every developer override unset but meteredDownloads; saved and logged
// ("developer-reset-tuning").
void reset_tuning_overrides(SessionHost& host);

// The whole state back to its defaults, saved.
void reset_state(SessionHost& host);

}  // namespace wendloft
