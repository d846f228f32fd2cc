// The one executable of the program: picks its role from the arguments. After
// the role the process ends at once, so no static destructor runs under live
// threads.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/agent_startup.hpp"
#include "agent/handoff_runs.hpp"
#include "core/roles/process_role.hpp"
#include "platform/environment.hpp"
#include "settings/settings_window.hpp"

namespace {

// The role's exit code.
int run_role(const wendloft::ProcessRole& role) {
  using wendloft::RoleKind;
  switch (role.kind) {
    case RoleKind::sign_in_handoff:
      wendloft::run_sign_in_handoff(wendloft::system_handoff_services(), role.callback_url);
      return 0;
    case RoleKind::uninstall:
      wendloft::run_uninstall_handoff(wendloft::system_handoff_services());
      return 0;
    case RoleKind::stop_for_update:
      wendloft::run_update_handoff(wendloft::system_handoff_services());
      return 0;
    case RoleKind::settings:
      wendloft::settings::run_settings_window(role.reports);
      return 0;
    case RoleKind::agent:
      return wendloft::run_agent();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = wendloft::platform::program_arguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's name
  const int code = run_role(wendloft::choose_role(arguments));
  std::fflush(nullptr);
  std::_Exit(code);
}
