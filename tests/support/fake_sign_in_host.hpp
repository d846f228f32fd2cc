#pragma once
// A stand-in for the agent context as the sign-in flows reach it: a fake
// session host, transport and random source, a scripted time zone, and counted
// nudges and settings-window openings (also recorded in the session's steps).
#include <mutex>
#include <optional>
#include <string>

#include "core/signin/sign_in_flows.hpp"
#include "support/fake_http.hpp"
#include "support/fake_random.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft::test {

class FakeSignInHost final : public SignInHost {
 public:
  SessionHost& session() override { return session_host; }
  platform::HttpTransport& http() override { return transport; }
  std::mutex& sign_in_lock() override { return slot_mutex; }
  SignInSlot& sign_in_slot() override { return slot; }
  std::string install_id() override { return install; }
  std::string device_name() override { return name; }
  std::optional<std::string> time_zone() override { return zone; }
  platform::RandomSource& random() override { return random_source; }
  void send_sign_in_nudge() override {
    session_host.steps.push_back("nudge");
    ++nudges;
  }
  void open_settings_window() override {
    session_host.steps.push_back("settings-window");
    ++settings_windows;
  }

  FakeSessionHost session_host;
  FakeHttp transport;
  FakeRandom random_source;
  std::mutex slot_mutex;
  SignInSlot slot;
  std::string install = "0123456789abcdef0123456789abcdef";
  std::string name = "Sam's PC";
  std::optional<std::string> zone = "Europe/Oslo";
  int nudges = 0;
  int settings_windows = 0;
};

}  // namespace wendloft::test
