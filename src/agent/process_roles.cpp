#include "agent/process_roles.hpp"

#include "core/log/log.hpp"
#include "platform/environment.hpp"
#include "platform/process_spawn.hpp"

namespace wendloft {

std::string exe_path_text() { return platform::executable_path(); }

void open_settings_window() {
  const std::string exe = exe_path_text();
  auto started = exe.empty() ? std::unexpected(std::string("the program's path is unknown"))
                             : platform::spawn_detached({exe, "--settings"});
  if (!started) log_line_owned("settings-spawn-failed " + log_text(started.error()));
}

}  // namespace wendloft
