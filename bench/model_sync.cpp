// Figures for the model check: a 100 MB model through sync_models from the
// local server on loopback (streamed to ".part", hashed, checked, renamed,
// recorded) next to the same fetch, write and check by `curl -s -o FILE`
// followed by `sha256sum FILE`, with the ratio of the two (on Linux: the
// comparison is a POSIX shell's command line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "core/crypto/digest.hpp"
#include "core/http/request.hpp"
#include "core/modelsync/sync_models.hpp"
#include "devserver/lib/dev_server.hpp"
#include "support/fake_sync_host.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;
namespace fs = std::filesystem;

constexpr std::size_t kModelBytes = 100 * 1000 * 1000;

// One server for the whole run, publishing a 100 MB model for the slot
// "win-marqo", and an agent data folder of its own.
struct Fixture {
  test::TempFolder folder;
  test::ScopedEnv local_app_data{"LOCALAPPDATA", folder.path().string()};
  std::unique_ptr<devserver::DevServer> server;
  std::unique_ptr<platform::HttpTransport> http = open_http_session();
  test::FakeSyncHost host{*http};
  std::string token;

  Fixture() {
    const auto models = folder.path() / "server" / "models";
    fs::create_directories(models);
    std::string bytes(kModelBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    test::write_file(models / "big-1.bin", bytes);
    test::write_file(models / "manifest.json", R"({"win-marqo":{"name":"big","version":"1","file":"big-1.bin"}})");
    server = std::make_unique<devserver::DevServer>(devserver::ServerOptions{folder.path() / "server", "local", {}});
    if (!server->start()) std::abort();
    token = test::register_device_account(*http, server->base_url(), "bench");
    if (token.empty()) std::abort();
    host.session_host.token = token;
    host.session_host.state_value.server = ServerConfig{ServerMode::selfHosted, server->base_url()};
    // The manifest as the server would give it, without the server hashing the
    // 100 MB file again for every request, which curl does not wait for either.
    // The fault answers every slot: the freepik slot is made current by its record.
    const std::string sha256 = digest_hex(sha256_digest(bytes));
    server->faults().set("GET", "/v1/model",
                         devserver::Fault::reply(200, R"({"name":"big","version":"1","url":"/v1/model/big-1.bin",)"
                                                      R"("sha256":")" + sha256 + R"(","bytes":)" +
                                                      std::to_string(kModelBytes) + "}"));
    host.session_host.state_value.models["win-freepik"] = Installed{"1", sha256, "big-1.onnx"};
    host.installer_folder = folder.path() / "program";
    fs::create_directories(folder.path() / "Wendloft");
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_SyncModelsDownload(benchmark::State& state) {
  Fixture& f = fixture();
  const ApiSession session{f.server->base_url(), *f.http, f.token};
  for (auto _ : state) {
    state.PauseTiming();
    f.host.session_host.state_value.models.erase("win-marqo");  // so the check downloads again
    state.ResumeTiming();
    sync_models(f.host, session);
    if (!f.host.session_host.state_value.models.contains("win-marqo")) state.SkipWithError("no model installed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kModelBytes));
}
BENCHMARK(BM_SyncModelsDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

#ifndef _WIN32
void BM_CurlThenSha256sum(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string file = (f.folder.path() / "curl-download.bin").string();
  const std::string command = "curl -s -f -o '" + file + "' -H 'Authorization: Bearer " + f.token + "' '" +
                              f.server->base_url() + "/v1/model/big-1.bin' && sha256sum '" + file + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl or sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kModelBytes));
}
BENCHMARK(BM_CurlThenSha256sum)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same, with the file flushed to the disk as the model check does before
// it renames the download into place.
void BM_CurlThenSha256sumThenSync(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string file = (f.folder.path() / "curl-download.bin").string();
  const std::string command = "curl -s -f -o '" + file + "' -H 'Authorization: Bearer " + f.token + "' '" +
                              f.server->base_url() + "/v1/model/big-1.bin' && sha256sum '" + file +
                              "' > /dev/null && sync '" + file + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl, sha256sum or sync failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kModelBytes));
}
BENCHMARK(BM_CurlThenSha256sumThenSync)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
#endif

// Prints the usual table and keeps each benchmark's real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations > 0 && !run.error_occurred) seconds[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto time_of = [&](const char* name) {
    const auto found = reporter.seconds.find(std::string(name) + "/min_time:3.000/real_time");
    return found == reporter.seconds.end() ? 0.0 : found->second;
  };
  const double ours = time_of("BM_SyncModelsDownload");
  const double mb = static_cast<double>(kModelBytes) / 1e6;
  for (const char* other : {"BM_CurlThenSha256sum", "BM_CurlThenSha256sumThenSync"}) {
    const double theirs = time_of(other);
    if (ours <= 0 || theirs <= 0) continue;
    fmt::print("sync_models {:.0f} MB/s, {} {:.0f} MB/s, time ratio {:.2f}x (goal <= 1.1x)\n", mb / ours, other,
               mb / theirs, ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}
