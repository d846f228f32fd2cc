#pragma once
// Which role a run of the executable plays, from its arguments (the program
// itself left out). Rules are tried in a fixed order, each over all arguments;
// the first that any argument meets decides, so positions never matter.
#include <span>
#include <string>

namespace wendloft {

enum class RoleKind { agent, settings, sign_in_handoff, uninstall, stop_for_update };

struct ProcessRole {
  RoleKind kind = RoleKind::agent;
  bool reports = false;       // settings: open the reports page
  std::string callback_url;  // sign-in hand-off: the whole "wendloft:" argument
  bool operator==(const ProcessRole&) const = default;
};

ProcessRole choose_role(std::span<const std::string> arguments);

}  // namespace wendloft
