#include "core/roles/process_role.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace wendloft {
namespace {

ProcessRole role(RoleKind kind, bool reports = false, std::string callback_url = {}) {
  return ProcessRole{kind, reports, std::move(callback_url)};
}

TEST(ChooseRole, RulesGoInOrderWhateverTheArgumentsPositions) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    ProcessRole role;
  };
  const Case cases[] = {
      {"none", {}, role(RoleKind::agent)},
      {"unknown", {"--verbose", "x"}, role(RoleKind::agent)},
      {"reports alone", {"--reports"}, role(RoleKind::agent)},
      {"bare scheme", {"wendloft:"}, role(RoleKind::sign_in_handoff, false, "wendloft:")},
      {"callback", {"wendloft://auth?code=1"}, role(RoleKind::sign_in_handoff, false, "wendloft://auth?code=1")},
      {"scheme in other case", {"Wendloft:x"}, role(RoleKind::agent)},
      {"no colon", {"wendloft"}, role(RoleKind::agent)},
      {"uninstall then callback", {"--uninstall", "wendloft:x"}, role(RoleKind::sign_in_handoff, false, "wendloft:x")},
      {"callback then uninstall", {"wendloft:x", "--uninstall"}, role(RoleKind::sign_in_handoff, false, "wendloft:x")},
      {"uninstall over update", {"--stop-for-update", "--uninstall"}, role(RoleKind::uninstall)},
      {"update over settings", {"--settings", "--stop-for-update"}, role(RoleKind::stop_for_update)},
      {"settings", {"--settings"}, role(RoleKind::settings)},
      {"reports after settings", {"--settings", "--reports"}, role(RoleKind::settings, true)},
      {"reports before settings", {"--reports", "--settings"}, role(RoleKind::settings, true)},
      {"options in other case", {"--Settings", "--UNINSTALL"}, role(RoleKind::agent)},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_role(c.arguments), c.role) << c.name;
}

}  // namespace
}  // namespace wendloft
