#pragma once
// Sign-out, monitoring-off and account deletion on the published agent context.
#include <string_view>

#include "core/pipe/pipe_messages.hpp"

namespace wendloft {

// A last round, the account-off notice, the local sign-out ("/local/signout",
// and the first step of "/local/reset").
void user_sign_out();

// The screen-off notice and a last round: "uninstall" or "quit".
void report_monitoring_off(std::string_view reason);

// "/local/delete-account".
Response delete_account();

}  // namespace wendloft
