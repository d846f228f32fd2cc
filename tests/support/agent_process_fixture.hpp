#pragma once
// A test that runs the real agent as its own process: the user's folders under a
// temporary home (LOCALAPPDATA, a private XDG_RUNTIME_DIR, XDG_CONFIG_HOME and
// XDG_DATA_HOME), a private X11 screen, the local server, and the agent's log.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_screen.hpp"

namespace wendloft::test {

class AgentProcessFixture : public LocalServerTest {
 public:
  // The wendloft executable.
  static std::string agent_program() { return std::string(WENDLOFT_BIN_DIR) + "/wendloft"; }

 protected:
  // The folders, and a 1280x720 screen of one colour.
  AgentProcessFixture();
  ~AgentProcessFixture() override;  // shows the agent's log when the test failed

  // The agent's data folder, "Wendloft" under LOCALAPPDATA.
  std::filesystem::path data() const { return home.path() / "local" / "Wendloft"; }
  // The whole log; empty before the agent wrote one.
  std::string log() const;
  // How often `text` occurs in the log.
  int count(const std::string& text) const;
  // Waits until the log holds `text`; false after `timeout`.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  // The agent started in the background with no arguments.
  static std::unique_ptr<BackgroundProgram> start();

  TempFolder home;
  ScopedEnv local{"LOCALAPPDATA", (home / "local").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", (home / "run").string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
  ScopedEnv data_home{"XDG_DATA_HOME", (home / "data").string()};
  X11Screen screen{"1280x720x24"};
};

}  // namespace wendloft::test
