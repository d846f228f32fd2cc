#pragma once
// A signed-in agent (the fake sync host over the real transport) against the
// local server, with its data folder in a temporary folder.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/queue/event_queue.hpp"
#include "support/fake_sync_host.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

class SyncServerTest : public LocalServerTest {
 protected:
  SyncServerTest() : local_app_data_("LOCALAPPDATA", base_.path().string()) {
    std::filesystem::create_directories(data());
    host.session_host.queue_value = load_queue(data() / "queue.json");
  }

  std::filesystem::path data() const { return base_.path() / "Wendloft"; }
  std::filesystem::path server_data() const { return data_.path() / "server"; }
  std::string log() const {
    std::error_code error;
    return std::filesystem::exists(data() / "wendloft.log", error) ? read_file(data() / "wendloft.log") : "";
  }
  bool logged(std::string_view text) const { return log().find(text) != std::string::npos; }

  // Registers an account and signs the fake agent in to it.
  void sign_in() {
    token = register_account("sam");
    host.session_host.state_value.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    host.session_host.token = token;
  }

  static OutgoingEvent event(std::string id, std::string tier = "digest") {
    OutgoingEvent e;
    e.id = std::move(id);
    e.at = "2026-12-21T05:00:00.000Z";
    e.source = "example.com";
    e.category = "sexual";
    e.score = tier == "urgent" ? 0.95 : 0.7;
    e.tier = std::move(tier);
    return e;
  }
  void queue_events(std::initializer_list<const char*> ids) {
    for (const char* id : ids) push_event(host.session_host.queue_value, event(id));
  }
  std::vector<OutgoingEvent>& queued() { return host.session_host.queue_value.events; }

  // "METHOD target" of every request the server answered, oldest first.
  std::vector<std::string> request_lines() const {
    std::vector<std::string> lines;
    for (const auto& r : server_->requests()) lines.push_back(r.method + " " + r.target);
    return lines;
  }
  std::vector<devserver::RecordedRequest> requests_to(std::string_view target) const {
    std::vector<devserver::RecordedRequest> found;
    for (const auto& r : server_->requests()) {
      if (r.target == target) found.push_back(r);
    }
    return found;
  }

  TempFolder base_;
  ScopedEnv local_app_data_;
  FakeSyncHost host{*http_};
  std::string token;
};

}  // namespace wendloft::test
