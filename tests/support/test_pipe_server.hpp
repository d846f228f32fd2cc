#pragma once
// The program's own pipe server on a private runtime folder ($XDG_RUNTIME_DIR
// for the test), on a thread of its own for the length of one test. Windows has
// one pipe namespace for the whole session: there the server and the test's
// clients (through `pipes()`) use a session number of the test's own, so tests
// running side by side each reach their own server; a test whose programs must
// reach the server serves the session's real name instead (and such tests take
// turns).
#include <filesystem>
#include <thread>

#include "core/pipe/pipe_transport.hpp"
#include "platform/local_pipe.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

// Whose pipe name a test server takes: one of the test's own, or the one the
// programs of this session reach (the same on Linux, where the test's runtime
// folder is its programs' too).
enum class PipeName { test_own, session };

// The system's pipes under a session number of their own, or the real one.
class TestLocalPipes final : public platform::LocalPipes {
 public:
  explicit TestLocalPipes(PipeName name = PipeName::test_own);
  std::expected<std::unique_ptr<platform::PipeConnection>, platform::PipeOpenError> open(std::string_view name) override {
    return system_.open(name);
  }
  std::expected<std::unique_ptr<platform::PipeListener>, platform::PipeCreateFailure> create(
      std::string_view name) override {
    return system_.create(name);
  }
  std::uint32_t session_id() override { return session_id_; }
  std::string process_user_sid() override { return system_.process_user_sid(); }
  std::string system_user_sid() override { return system_.system_user_sid(); }

 private:
  platform::LocalPipes& system_ = platform::system_local_pipes();
  std::uint32_t session_id_;
};

class TestPipeServer {
 public:
  explicit TestPipeServer(PipeName name = PipeName::test_own);
  ~TestPipeServer() { stop(); }

  // Serves with a copy of `service`; returns once it answers a connect, unless
  // told not to wait (the name may be held by someone else).
  void start(const PipeService& service, bool wait_until_ready = true);
  void stop();

  const std::filesystem::path& runtime_folder() const { return folder_.path(); }
  std::filesystem::path socket_path() const { return folder_ / pipe_name(0); }
  // The pipes the server listens on, for the test's clients.
  platform::LocalPipes& pipes() { return pipes_; }

 private:
  TempFolder folder_;
  ScopedEnv runtime_env_;
  TestLocalPipes pipes_;
  std::jthread thread_;
};

}  // namespace wendloft::test
