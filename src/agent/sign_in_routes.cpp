#include "agent/sign_in_routes.hpp"

#include "agent/agent_context.hpp"
#include "agent/agent_window_loop.hpp"
#include "core/localapi/status_document.hpp"
#include "core/signin/sign_in_flows.hpp"
#include "platform/environment.hpp"
#include "platform/time_zone.hpp"

namespace wendloft {
namespace {

class AgentSignIn final : public SignInHost {
 public:
  explicit AgentSignIn(AgentContext& agent) : agent_(agent) {}
  SessionHost& session() override { return agent_.session; }
  platform::HttpTransport& http() override { return *agent_.http; }
  std::mutex& sign_in_lock() override { return agent_.sign_in.mutex; }
  SignInSlot& sign_in_slot() override { return agent_.sign_in.value; }
  std::string install_id() override { return agent_.install_id; }
  std::string device_name() override { return wendloft::device_name(platform::computer_name()); }
  std::optional<std::string> time_zone() override { return platform::host_time_zone(); }
  platform::RandomSource& random() override { return platform::system_random(); }
  void send_sign_in_nudge() override { send_agent_event(agent_, "sign-in"); }
  void open_settings_window() override {
    if (agent_.open_settings) agent_.open_settings();
    else wendloft::open_settings_window();
  }

 private:
  AgentContext& agent_;
};

AgentSignIn agent_sign_in() { return AgentSignIn(AGENT.expect()); }

}  // namespace

Response choose_server(const std::optional<json::Value>& body) {
  AgentSignIn host = agent_sign_in();
  return choose_server(host, body);
}

Response start_browser_sign_in() {
  AgentSignIn host = agent_sign_in();
  return start_browser_sign_in(host);
}

Response password_sign_in(const std::optional<json::Value>& body, bool register_account) {
  AgentSignIn host = agent_sign_in();
  return password_sign_in(host, body, register_account);
}

Response finish_browser_sign_in(std::string_view callback) {
  AgentSignIn host = agent_sign_in();
  return finish_browser_sign_in(host, callback);
}

}  // namespace wendloft
