// Figures for the update pass: one manifest verification, and a 100 MB
// installer fetched, written, hashed and moved into place by the pass, next to
// curl writing the same file and sha256sum reading it back (on Linux: the
// comparison is a POSIX shell's command line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/http/request.hpp"
#include "devserver/lib/dev_server.hpp"
#include "support/fake_network_cost.hpp"
#include "support/feed_signer.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "update/update_pass.hpp"

namespace {

using namespace wendloft;
namespace fs = std::filesystem;

constexpr std::size_t kInstallerBytes = 100 * 1000 * 1000;

// One server for the whole run, serving a signed feed for a 100 MB installer.
struct Fixture {
  test::TempFolder folder;
  test::ScopedEnv local_app_data{"LOCALAPPDATA", folder.path().string()};
  test::FeedSigner signer;
  Manifest manifest;
  std::unique_ptr<devserver::DevServer> server;
  std::unique_ptr<platform::HttpTransport> http = open_http_session();
  test::FakeNetworkCost network;

  Fixture() {
    const fs::path updates = folder.path() / "server" / "updates";
    fs::create_directories(updates);
    std::string bytes(kInstallerBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    manifest = signer.manifest_for("0.3.3", bytes);
    test::write_file(updates / manifest.file, bytes);
    test::write_file(updates / "windows.json", test::manifest_json(manifest));
    server = std::make_unique<devserver::DevServer>(devserver::ServerOptions{folder.path() / "server", "local", {}});
    if (!server->start()) std::abort();
  }

  fs::path data() const { return folder.path() / "Wendloft"; }
};

// The pass's last outcome line in the agent's log, to say why a pass stopped short.
std::string last_outcome(const fs::path& data) {
  std::ifstream log(data / "wendloft.log");
  std::string last = "no outcome logged";
  for (std::string line; std::getline(log, line);)
    if (line.find(" update-") != std::string::npos) last = line;
  return last;
}

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_ManifestVerification(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!manifest_verified(f.manifest, f.signer.public_key())) state.SkipWithError("not verified");
  }
}
BENCHMARK(BM_ManifestVerification)->Unit(benchmark::kMicrosecond);

// A whole pass that downloads: the installer is removed before each one.
void BM_PassDownloads100MB(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string base = f.server->base_url() + "/updates/";
  const UpdateEndpoints endpoints{base + "windows.json", base, f.signer.public_key()};
  UpdateServices services;
  services.http = f.http.get();
  services.network_cost = &f.network;
  services.metered_downloads = [] { return false; };
  services.quitting = [] { return false; };
  int launches = 0;
  services.launch = [&launches](const std::vector<std::string>&) -> std::expected<void, std::string> {
    ++launches;
    return {};
  };
  const fs::path installer = f.data() / "updates" / f.manifest.file;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(installer, ignored);
    state.ResumeTiming();
    run_update_pass(endpoints, services, f.data());
  }
  if (launches != static_cast<int>(state.iterations()))
    state.SkipWithError(("a pass did not reach the launch: " + last_outcome(f.data())).c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInstallerBytes));
}
BENCHMARK(BM_PassDownloads100MB)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifndef _WIN32
// The same file through the curl program to disk, then sha256sum over it.
void BM_CurlThenSha256sum(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string target = (f.folder.path() / "curl-copy").string();
  const std::string command = "curl -s -f -o '" + target + "' '" + f.server->base_url() + "/updates/" +
                              f.manifest.file + "' && sha256sum '" + target + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl or sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInstallerBytes));
}
BENCHMARK(BM_CurlThenSha256sum)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace

BENCHMARK_MAIN();
