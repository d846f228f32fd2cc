// The web host's real services.
#include "core/files/data_folder.hpp"
#include "settings/web_host.hpp"

namespace wendloft::settings {

WebHostServices system_web_host_services(platform::ShellOpener& opener) {
  // Until the agent's local socket client is in the tree, the agent never answers.
  return {[](const AgentRequest&) -> std::optional<AgentReply> { return std::nullopt; }, &opener,
          [] { return data_folder(); }};
}

}  // namespace wendloft::settings
