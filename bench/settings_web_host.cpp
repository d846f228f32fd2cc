// Figures for the settings page's way to the agent: GET /local/status by a
// direct pipe_request, through serve_settings_request (as the window's request
// threads call it), and through wendloft-webhost over loopback HTTP; and
// "/app.js" through wendloft-webhost. The agent end is the real pipe server on
// a private runtime folder, answering with a status-sized document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stop_token>
#include <thread>

#include "core/json/reader.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "platform/shell.hpp"
#include "settings/web_host.hpp"
#include "support/child_process.hpp"
#include "support/raw_http.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;

// A reply about the size of a signed-in agent's status document.
json::Value status_document() {
  std::string text = R"({"signedIn":true,"server":{"mode":"selfHosted","baseUrl":"http://127.0.0.1:8787"},"stats":[)";
  for (int i = 0; i < 60; ++i) text += std::string(i ? "," : "") + R"({"minute":)" + std::to_string(i) + R"(,"ticks":12})";
  return *json::parse(text + "]}");
}

struct Fixture {
  test::TempFolder folder;
  std::jthread agent;
  std::unique_ptr<test::BackgroundProgram> webhost;
  std::uint16_t port = 0;
  PipeService service;

  Fixture() {
    std::filesystem::create_directories(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    ::setenv("LOCALAPPDATA", folder.path().c_str(), 1);
    const json::Value document = status_document();
    service.route = [document](const Request&) { return Response{200, document, false}; };
    agent = std::jthread([this](std::stop_token stop) { pipe_server(platform::system_local_pipes(), service, stop); });
    while (!pipe_request(platform::system_local_pipes(), {"GET", "/local/status", std::nullopt}))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    webhost = std::make_unique<test::BackgroundProgram>(
        std::vector<std::string>{std::string(WENDLOFT_BIN_DIR) + "/wendloft-webhost", "--port", "0"},
        test::BackgroundProgram::Output::read);
    const std::string line = webhost->read_line().value_or("");
    port = static_cast<std::uint16_t>(std::atoi(line.substr(line.find("port=") + 5).c_str()));
    if (port == 0) std::abort();
  }
};

Fixture& fixture() {
  static Fixture* shared = new Fixture();  // agent and tool live for the whole run
  return *shared;
}

void BM_StatusByPipeRequest(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    auto reply = pipe_request(platform::system_local_pipes(), {"GET", "/local/status", std::nullopt});
    if (!reply) state.SkipWithError("no agent");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_StatusByPipeRequest)->UseRealTime();

void BM_StatusThroughServeSettingsRequest(benchmark::State& state) {
  fixture();
  const auto opener = platform::open_shell_opener();
  const settings::WebHostServices services = settings::system_web_host_services(*opener);
  for (auto _ : state) {
    settings::WebResponse answer;
    settings::serve_settings_request({"GET", "/api/local/status", ""},
                                     [&](settings::WebResponse reply) { answer = std::move(reply); }, services);
    if (answer.status != 200) state.SkipWithError("no agent");
  }
}
BENCHMARK(BM_StatusThroughServeSettingsRequest)->UseRealTime();

void fetch_through_webhost(benchmark::State& state, std::string_view target) {
  const std::uint16_t port = fixture().port;
  const std::string request = test::http_request_text("GET", target, port);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto reply = test::raw_http(port, request);
    if (!reply || reply->status != 200) state.SkipWithError("no answer");
    bytes += reply ? reply->body.size() : 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_StatusThroughWebHost(benchmark::State& state) { fetch_through_webhost(state, "/api/local/status"); }
BENCHMARK(BM_StatusThroughWebHost)->UseRealTime();

void BM_AppJsThroughWebHost(benchmark::State& state) { fetch_through_webhost(state, "/app.js"); }
BENCHMARK(BM_AppJsThroughWebHost)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
