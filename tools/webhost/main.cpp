// wendloft-webhost --port N: serves the settings page over loopback HTTP for
// browser tests and development, through the same handler as the settings
// window. Never a role of wendloft. Prints the port it bound and one line per
// request (method, path, status), never a body, header or query.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/http/url.hpp"
#include "platform/shell.hpp"
#include "webhost/lib/webhost_server.hpp"

namespace {

int usage() {
  std::fputs("usage: wendloft-webhost --port N\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendloft;
  if (argc != 3 || std::string_view(argv[1]) != "--port") return usage();
  const std::optional<std::uint16_t> port = parse_port(argv[2]);
  if (!port || std::string_view(argv[2]).starts_with('+')) return usage();

  // Block the stop signals here so they are taken by the wait below, not by a worker.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  const auto opener = platform::open_shell_opener();
  webhost::WebHostServer server({settings::system_web_host_services(*opener), [](std::string_view line) {
                                   fmt::print("{}\n", line);
                                   std::fflush(stdout);
                                 }});
  const auto bound = server.start(*port);
  if (!bound) {
    fmt::print(stderr, "wendloft-webhost: {}\n", bound.error());
    return 1;
  }
  fmt::print("listening http://127.0.0.1:{} port={}\n", *bound, *bound);
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stops, &signal);
  fmt::print("stopped\n");
  std::fflush(stdout);
  // Connection threads may still be running: end without static destructors.
  _exit(0);
}
