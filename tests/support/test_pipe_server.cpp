#include "support/test_pipe_server.hpp"

#include <chrono>
#include <random>

namespace wendloft::test {

#ifdef _WIN32
TestLocalPipes::TestLocalPipes(PipeName name)
    : session_id_(name == PipeName::session ? system_.session_id() : std::random_device()()) {}
#else
TestLocalPipes::TestLocalPipes(PipeName) : session_id_(system_.session_id()) {}  // the runtime folder keeps tests apart
#endif

TestPipeServer::TestPipeServer(PipeName name)
    : runtime_env_("XDG_RUNTIME_DIR", folder_.path().string()), pipes_(name) {}

void TestPipeServer::start(const PipeService& service, bool wait_until_ready) {
  stop();
  thread_ = std::jthread([this, service](std::stop_token stop) { pipe_server(pipes_, service, stop); });
  if (!wait_until_ready) return;
  // A connect that closes at once is no request: the server drops it.
  // Generous: a thread can wait long for its first turn on a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!pipes_.open(pipe_name(pipes_.session_id())) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TestPipeServer::stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace wendloft::test
