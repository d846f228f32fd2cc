#include "core/roles/process_role.hpp"

#include <algorithm>
#include <string_view>

namespace wendloft {

ProcessRole choose_role(std::span<const std::string> arguments) {
  const auto any_equal = [&](std::string_view wanted) {
    return std::ranges::find(arguments, wanted) != arguments.end();
  };
  // Exact and case-sensitive: "Wendloft:x" and "wendloft" are no callbacks.
  const auto callback = std::ranges::find_if(arguments, [](const std::string& argument) {
    return argument.starts_with("wendloft:");
  });
  if (callback != arguments.end()) return {RoleKind::sign_in_handoff, false, *callback};
  if (any_equal("--uninstall")) return {RoleKind::uninstall, false, {}};
  if (any_equal("--stop-for-update")) return {RoleKind::stop_for_update, false, {}};
  if (any_equal("--settings")) return {RoleKind::settings, any_equal("--reports"), {}};
  return {RoleKind::agent, false, {}};
}

}  // namespace wendloft
