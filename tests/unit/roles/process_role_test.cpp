#include "core/roles/process_role.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace wendloft {
namespace {

TEST(ChooseRole, RulesGoInOrderWhateverTheArgumentsPositions) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    ProcessRole role;
  };
  const Case cases[] = {
      {"none", {}, {RoleKind::agent}},
      {"unknown", {"--verbose", "x"}, {RoleKind::agent}},
      {"reports alone", {"--reports"}, {RoleKind::agent}},
      {"bare scheme", {"wendloft:"}, {RoleKind::sign_in_handoff, false, "wendloft:"}},
      {"callback", {"wendloft://auth?code=1"}, {RoleKind::sign_in_handoff, false, "wendloft://auth?code=1"}},
      {"scheme in other case", {"Wendloft:x"}, {RoleKind::agent}},
      {"no colon", {"wendloft"}, {RoleKind::agent}},
      {"uninstall then callback", {"--uninstall", "wendloft:x"}, {RoleKind::sign_in_handoff, false, "wendloft:x"}},
      {"callback then uninstall", {"wendloft:x", "--uninstall"}, {RoleKind::sign_in_handoff, false, "wendloft:x"}},
      {"uninstall over update", {"--stop-for-update", "--uninstall"}, {RoleKind::uninstall}},
      {"update over settings", {"--settings", "--stop-for-update"}, {RoleKind::stop_for_update}},
      {"settings", {"--settings"}, {RoleKind::settings}},
      {"reports after settings", {"--settings", "--reports"}, {RoleKind::settings, true}},
      {"reports before settings", {"--reports", "--settings"}, {RoleKind::settings, true}},
      {"options in other case", {"--Settings", "--UNINSTALL"}, {RoleKind::agent}},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_role(c.arguments), c.role) << c.name;
}

}  // namespace
}  // namespace wendloft
