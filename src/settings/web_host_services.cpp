// The web host's real services.
#include "core/files/data_folder.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "settings/web_host.hpp"

namespace wendloft::settings {

WebHostServices system_web_host_services(platform::ShellOpener& opener) {
  return {[](const Request& request) { return pipe_request(platform::system_local_pipes(), request); }, &opener,
          [] { return data_folder(); }};
}

}  // namespace wendloft::settings
