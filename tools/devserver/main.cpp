// wendloft-devserver --port N --data DIR [--auth local|browser] [--fault SPEC]...: a
// local Wendloft server on 127.0.0.1 for development; prints the port it bound and
// one line per request. Each --fault "METHOD PATH STATUS" answers that route with
// STATUS and no body; "METHOD PATH stall" holds its requests until the server stops;
// "METHOD PATH delay=MS" answers them as usual after MS milliseconds (1 to 60000).
#include <charconv>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/http/url.hpp"
#include "devserver/lib/dev_server.hpp"
#include "devserver/stop_request.hpp"
#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"

namespace {

int usage() {
  std::fputs("usage: wendloft-devserver --port N --data DIR [--auth local|browser] [--fault 'METHOD PATH STATUS|stall|delay=MS']...\n",
             stderr);
  return 2;
}

struct RouteFault {
  std::string method, path;
  wendloft::devserver::Fault fault;
};

// "METHOD PATH STATUS" (a status of 100 to 599), "METHOD PATH stall" or "METHOD PATH delay=MS".
std::optional<RouteFault> parse_fault(std::string_view spec) {
  std::vector<std::string_view> words;
  while (!spec.empty()) {
    const std::size_t end = spec.find(' ');
    if (end != 0) words.push_back(spec.substr(0, end));
    spec = end == std::string_view::npos ? std::string_view{} : spec.substr(end + 1);
  }
  if (words.size() != 3 || !words[1].starts_with('/')) return std::nullopt;
  using wendloft::devserver::Fault;
  RouteFault route{std::string(words[0]), std::string(words[1]), {}};
  if (words[2] == "stall") {
    route.fault = Fault::delayed(std::chrono::hours(24));
    return route;
  }
  const auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  constexpr std::string_view delay = "delay=";
  if (words[2].starts_with(delay)) {
    const std::optional<int> ms = number(words[2].substr(delay.size()));
    if (!ms || *ms < 1 || *ms > 60'000) return std::nullopt;
    route.fault = Fault::delayed(std::chrono::milliseconds(*ms));
    return route;
  }
  const std::optional<int> status = number(words[2]);
  if (!status || *status < 100 || *status > 599) return std::nullopt;
  route.fault = Fault::reply(*status);
  return route;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendloft;
  devserver::ServerOptions options;
  std::optional<std::uint16_t> port;
  std::vector<RouteFault> faults;
  const std::vector<std::string> args = wendloft::platform::program_arguments(argc, argv);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (i + 1 >= args.size()) return usage();
    const std::string_view value = args[++i];
    if (arg == "--port") {
      port = parse_port(value);
      if (!port || value.starts_with('+')) return usage();
    } else if (arg == "--data") {
      options.data_folder = platform::path_from_utf8(value);
    } else if (arg == "--auth" && (value == "local" || value == "browser")) {
      options.auth = std::string(value);
    } else if (arg == "--fault") {
      auto fault = parse_fault(value);
      if (!fault) return usage();
      faults.push_back(std::move(*fault));
    } else {
      return usage();
    }
  }
  if (!port || options.data_folder.empty()) return usage();
  options.log = [](std::string_view line) {
    fmt::print("{}\n", line);
    std::fflush(stdout);
  };

  // Taken here, before the server's threads start, so no worker takes a stop.
  devserver::StopRequest stop_request;

  devserver::DevServer server(options);
  for (auto& route : faults) server.faults().set(route.method, route.path, std::move(route.fault));
  auto bound = server.start("127.0.0.1", *port);
  if (!bound) {
    fmt::print(stderr, "wendloft-devserver: {}\n", bound.error());
    return 1;
  }
  fmt::print("listening {} port={} data={}\n", server.base_url(), *bound, platform::path_to_utf8(options.data_folder));
  std::fflush(stdout);
  stop_request.wait();
  server.stop();
  fmt::print("stopped\n");
  return 0;
}
