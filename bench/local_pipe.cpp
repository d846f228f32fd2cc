// Figures for the agent's local API: round trips through pipe_request and the
// pipe server with a small fixed reply, next to a bare echo on the system's own
// endpoint in the same run (Linux: a Unix socket, connect, write, half-close, read
// to the end; Windows: a named pipe, one message each way); and the status
// document, plain and with the developer extras and a 60-line log.
#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "agent/agent_context.hpp"
#include "agent/status_route.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;

// Private folders for the socket and the data folder, for the whole run.
const test::TempFolder& folders() {
  static const test::TempFolder folder;
  static const test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
  static const test::ScopedEnv local_app_data("LOCALAPPDATA", folder.path().string());
  return folder;
}

#ifdef _WIN32
std::wstring echo_pipe_name() { return L"\\\\.\\pipe\\wendloft-bench-echo-" + std::to_wstring(::GetCurrentProcessId()); }

// Reads one whole message into `out`.
bool read_message(HANDLE pipe, std::string& out) {
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    const BOOL whole = ::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr);
    out.append(buffer, n);
    if (whole) return true;
    if (::GetLastError() != ERROR_MORE_DATA) return false;
  }
}

// A bare echo server on its own message-mode pipe: one connection at a time.
void start_echo_server() {
  const HANDLE pipe = ::CreateNamedPipeW(echo_pipe_name().c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536, 0,
                                         nullptr);
  if (pipe == INVALID_HANDLE_VALUE) std::abort();
  std::thread([pipe] {
    for (;;) {
      if (::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
        std::string message;
        DWORD written = 0;
        if (read_message(pipe, message))
          ::WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
        ::FlushFileBuffers(pipe);
      }
      ::DisconnectNamedPipe(pipe);
    }
  }).detach();
}

void BM_BareNamedPipeEcho(benchmark::State& state) {
  static const bool started = (start_echo_server(), true);
  (void)started;
  const std::string message = write_request({"GET", "/local/status", std::nullopt});
  const std::wstring name = echo_pipe_name();
  for (auto _ : state) {
    HANDLE pipe;
    while ((pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr)) == INVALID_HANDLE_VALUE) {
      if (::GetLastError() != ERROR_PIPE_BUSY) std::abort();
      ::WaitNamedPipeW(name.c_str(), NMPWAIT_WAIT_FOREVER);
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    DWORD written = 0;
    ::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    ::WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    std::string reply;
    read_message(pipe, reply);
    ::CloseHandle(pipe);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareNamedPipeEcho)->UseRealTime();
#else
sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

void read_to_end(int fd, std::string& out) {
  char buffer[16384];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
}

// A bare echo server on its own socket: one connection at a time.
std::filesystem::path start_echo_server() {
  const auto path = folders().path() / "echo";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto address = address_of(path);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0)
    std::abort();
  std::thread([listener] {
    for (;;) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string message;
      read_to_end(fd, message);
      (void)!::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }).detach();
  return path;
}

void BM_BareSocketEcho(benchmark::State& state) {
  static const auto path = start_echo_server();
  const std::string message = write_request({"GET", "/local/status", std::nullopt});
  const auto address = address_of(path);
  for (auto _ : state) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
    (void)!::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    read_to_end(fd, reply);
    ::close(fd);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSocketEcho)->UseRealTime();
#endif

void BM_PipeRequestRoundTrip(benchmark::State& state) {
  static const bool started = [] {
    folders();
    static const PipeService service{
        [](const Request&) { return Response{200, json::Value::object()}; }, [] {}, {}};
    std::thread([] { pipe_server(platform::system_local_pipes(), service); }).detach();
    while (!pipe_request(platform::system_local_pipes(), {"GET", "/", std::nullopt})) std::this_thread::yield();
    return true;
  }();
  (void)started;
  const Request request{"GET", "/local/status", std::nullopt};
  for (auto _ : state) {
    auto response = pipe_request(platform::system_local_pipes(), request);
    if (!response) std::abort();
    benchmark::DoNotOptimize(response);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipeRequestRoundTrip)->UseRealTime();

// A published agent context with a 60-line log in its data folder.
void publish_agent() {
  static const bool published = [] {
    folders();
    static test::FakeDataProtection protection;
    auto context = std::make_unique<AgentContext>(protection, std::make_shared<test::FakeWakeEvent>(), nullptr,
                                                  make_sync_nudges().first);
    context->os_label = "Debian GNU/Linux 12";
    AGENT.set(std::move(context));
    std::filesystem::create_directories(folders().path() / "Wendloft");
    std::ofstream log(folders().path() / "Wendloft" / "wendloft.log");
    for (int i = 0; i < 60; ++i)
      log << "2026-12-26T10:00:00.000Z [4242] sync-ok events=0 reason=timer pending=" << i << "\n";
    return true;
  }();
  (void)published;
}

void BM_BuildStatus(benchmark::State& state) {
  publish_agent();
  const bool extras = state.range(0) != 0;
  for (auto _ : state) {
    auto response = build_status(extras, extras);
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(extras ? "dev=1&log=1" : "plain");
}
BENCHMARK(BM_BuildStatus)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
