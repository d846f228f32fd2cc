#pragma once
// The program's own pipe server on a private runtime folder ($XDG_RUNTIME_DIR
// for the test), on a thread of its own for the length of one test.
#include <filesystem>
#include <thread>

#include "core/pipe/pipe_transport.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

class TestPipeServer {
 public:
  TestPipeServer();
  ~TestPipeServer() { stop(); }

  // Serves with a copy of `service`; returns once it answers a connect, unless
  // told not to wait (the name may be held by someone else).
  void start(const PipeService& service, bool wait_until_ready = true);
  void stop();

  const std::filesystem::path& runtime_folder() const { return folder_.path(); }
  std::filesystem::path socket_path() const { return folder_ / pipe_name(0); }

 private:
  TempFolder folder_;
  ScopedEnv runtime_env_;
  std::jthread thread_;
};

}  // namespace wendloft::test
