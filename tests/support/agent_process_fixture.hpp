#pragma once
// A test that runs the real agent as its own process: the user's folders under a
// temporary home, the local server, and the agent's log. On Linux the home holds
// LOCALAPPDATA, a private XDG_RUNTIME_DIR, XDG_CONFIG_HOME and XDG_DATA_HOME, and
// the agent looks at a private X11 screen; on Windows only LOCALAPPDATA is the
// test's own (the agent's mutex, pipe and registry values are the session's).
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#ifdef _WIN32
#include "support/agent_process_windows.hpp"
#include "support/agent_registry_entries_windows.hpp"
#else
#include "support/x11_screen.hpp"
#endif

namespace wendloft::test {

// How the session asks the agent to end: SIGINT, SIGHUP, SIGTERM on Linux; on
// Windows Ctrl+C, a closing console, a shut-down.
enum class StopSignal { interrupt, hang_up, terminate };

// The longest a test waits for a program that should end.
inline constexpr std::chrono::seconds PROGRAM_END_LIMIT{60};

// Asks `agent` to end as the session would and waits for its end; its exit code
// (-1 when it did not exit normally or could not be asked).
int stop_agent(BackgroundProgram& agent, StopSignal signal);

class AgentProcessFixture : public LocalServerTest {
 public:
  // The wendloft executable.
  static std::string agent_program() { return std::string(WENDLOFT_BIN_DIR) + "/wendloft"; }

 protected:
  // The folders, and on Linux a 1280x720 screen of one colour.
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

#ifdef _WIN32
  AgentRegistryEntriesKept registry_kept;  // the agent writes the session's own
#endif
  TempFolder home;
  ScopedEnv local{"LOCALAPPDATA", (home / "local").string()};
#ifndef _WIN32
  ScopedEnv runtime{"XDG_RUNTIME_DIR", (home / "run").string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
  ScopedEnv data_home{"XDG_DATA_HOME", (home / "data").string()};
  X11Screen screen{"1280x720x24"};
#endif
};

}  // namespace wendloft::test
