// The one executable of the program: picks its role from the arguments. After
// the role the process ends at once, so no static destructor runs under live
// threads.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/handoff_runs.hpp"
#include "core/log/log.hpp"
#include "core/roles/process_role.hpp"
#include "core/version.hpp"
#include "settings/settings_window.hpp"

namespace {

void run_role(const wendloft::ProcessRole& role) {
  using wendloft::RoleKind;
  switch (role.kind) {
    case RoleKind::sign_in_handoff:
      return wendloft::run_sign_in_handoff(wendloft::system_handoff_services(), role.callback_url);
    case RoleKind::uninstall:
      return wendloft::run_uninstall_handoff(wendloft::system_handoff_services());
    case RoleKind::stop_for_update:
      return wendloft::run_update_handoff(wendloft::system_handoff_services());
    case RoleKind::settings:
      return wendloft::settings::run_settings_window(role.reports);
    case RoleKind::agent:
      wendloft::log_line_owned(std::string("agent-start version=") + wendloft::APP_VERSION);
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  run_role(wendloft::choose_role(arguments));
  std::fflush(nullptr);
  std::_Exit(0);
}
