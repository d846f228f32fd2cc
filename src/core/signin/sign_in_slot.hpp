#pragma once
// The server chosen for sign-in and the browser sign-in in progress.
#include <optional>
#include <string>

#include "core/state/state.hpp"

namespace wendloft {

struct SignInSlot {
  std::optional<ServerConfig> server;  // chosen with "/local/server", not necessarily signed in to
  std::optional<std::string> auth;      // the sign-in kind that server announced
  std::optional<std::string> verifier;  // proof-key verifier of a browser sign-in in progress
  std::optional<std::string> error;     // code of the last failed browser sign-in
};

}  // namespace wendloft
