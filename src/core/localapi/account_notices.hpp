#pragma once
// Telling the server when monitoring stops because of the user: sign-out
// (an account-off notice), quit and uninstall (a screen-off notice), each with
// a last sync round; and the account's deletion.
#include <functional>
#include <string_view>

#include "core/pipe/pipe_messages.hpp"
#include "core/state/session.hpp"
#include "platform/http.hpp"

namespace wendloft {

// A sync round run by the caller's thread, waiting for one in progress.
using LastSyncRound = std::function<void(bool sharing, std::string_view reason)>;

// A last round (sharing false, "sign-out"), the account-off notice when there
// is a session, then the local sign-out ("user") whatever came before.
void user_sign_out(SessionHost& host, platform::HttpTransport& http, const LastSyncRound& sync_round);

// The screen-off notice when there is a session (reportedOff saved once it was
// accepted), then a last round (sharing false, `reason`): "quit" or "uninstall".
void report_monitoring_off(SessionHost& host, platform::HttpTransport& http, const LastSyncRound& sync_round,
                           std::string_view reason);

// DELETE "v1/account": any 2xx signs the device out ("account-deleted") and
// gives 200 {}; a failure is mapped by request_error_reply and changes nothing.
Response delete_account(SessionHost& host, platform::HttpTransport& http);

}  // namespace wendloft
