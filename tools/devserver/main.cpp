// wendloft-devserver --port N --data DIR [--auth local|browser]: a local Wendloft
// server on 127.0.0.1 for development; prints the port it bound and one line per request.
#include <pthread.h>
#include <signal.h>

#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/http/url.hpp"
#include "devserver/lib/dev_server.hpp"

namespace {

int usage() {
  std::fputs("usage: wendloft-devserver --port N --data DIR [--auth local|browser]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendloft;
  devserver::ServerOptions options;
  std::optional<std::uint16_t> port;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string_view value = argv[++i];
    if (arg == "--port") {
      port = parse_port(value);
      if (!port || value.starts_with('+')) return usage();
    } else if (arg == "--data") {
      options.data_folder = std::string(value);
    } else if (arg == "--auth" && (value == "local" || value == "browser")) {
      options.auth = std::string(value);
    } else {
      return usage();
    }
  }
  if (!port || options.data_folder.empty()) return usage();
  options.log = [](std::string_view line) {
    fmt::print("{}\n", line);
    std::fflush(stdout);
  };

  // Block the stop signals here so they are taken by the wait below, not by a worker.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  devserver::DevServer server(options);
  auto bound = server.start("127.0.0.1", *port);
  if (!bound) {
    fmt::print(stderr, "wendloft-devserver: {}\n", bound.error());
    return 1;
  }
  fmt::print("listening {} port={} data={}\n", server.base_url(), *bound, options.data_folder.string());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stops, &signal);
  server.stop();
  fmt::print("stopped\n");
  return 0;
}
