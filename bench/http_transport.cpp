// Figures for the HTTP transport against the local server on loopback: small
// requests with 1 and 8 client threads, and a streamed 100 MB download hashed as
// it arrives, next to curl fetching the same file (on Linux: the comparison is a
// POSIX shell's command line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/crypto/digest.hpp"
#include "core/http/request.hpp"
#include "devserver/lib/dev_server.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;

constexpr std::size_t kDownloadBytes = 100 * 1000 * 1000;

// One server for the whole run, with an account and a 100 MB model file.
struct Fixture {
  test::TempFolder folder;
  std::unique_ptr<devserver::DevServer> server;
  std::unique_ptr<platform::HttpTransport> http = open_http_session();
  std::string token;
  std::string download_url;

  Fixture() {
    const auto models = folder.path() / "server" / "models";
    std::filesystem::create_directories(models);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
    {
      std::string bytes;
      bytes.reserve(kDownloadBytes);
      while (bytes.size() < kDownloadBytes) bytes.append(block, 0, std::min(block.size(), kDownloadBytes - bytes.size()));
      test::write_file(models / "big-1.onnx", bytes);
    }
    server = std::make_unique<devserver::DevServer>(devserver::ServerOptions{folder.path() / "server", "local", {}});
    if (!server->start()) std::abort();
    token = test::register_device_account(*http, server->base_url(), "bench");
    if (token.empty()) std::abort();
    download_url = server->base_url() + "/v1/model/big-1.onnx";
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_HttpRequestInfo(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string url = f.server->base_url() + "/v1/info";
  // Each thread has its own session, as a request holds nothing shared anyway.
  auto http = open_http_session();
  for (auto _ : state) {
    auto reply = http_request(*http, "GET", url, std::nullopt, std::nullopt);
    if (!reply || reply->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(reply);
  }
  state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HttpRequestInfo)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StreamedDownloadHashed(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Sha256Stream digest;
    std::size_t received = 0;
    auto status = http_get_stream(*f.http, f.download_url, f.token, [&](std::string_view chunk) {
      digest.update(chunk);
      received += chunk.size();
      return true;
    });
    if (status != 200 || received != kDownloadBytes) state.SkipWithError("download failed");
    benchmark::DoNotOptimize(digest.finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
BENCHMARK(BM_StreamedDownloadHashed)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The transport alone: the same download into a sink that only counts.
void BM_StreamedDownloadCounted(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::size_t received = 0;
    auto status = http_get_stream(*f.http, f.download_url, f.token, [&](std::string_view chunk) {
      received += chunk.size();
      return true;
    });
    if (status != 200 || received != kDownloadBytes) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
BENCHMARK(BM_StreamedDownloadCounted)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// SHA-256 alone over the same amount, in 64 KiB pieces.
void BM_Sha256Only(benchmark::State& state) {
  const std::string chunk(65'536, 'h');
  for (auto _ : state) {
    Sha256Stream digest;
    for (std::size_t done = 0; done < kDownloadBytes; done += chunk.size()) digest.update(chunk);
    benchmark::DoNotOptimize(digest.finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
BENCHMARK(BM_Sha256Only)->Unit(benchmark::kMillisecond);

#ifndef _WIN32
// The same file through the curl program, writing to /dev/null (no hashing).
void BM_CurlProgramDownload(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string command = "curl -s -f -o /dev/null -H 'Authorization: Bearer " + f.token + "' '" +
                              f.download_url + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
BENCHMARK(BM_CurlProgramDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace

BENCHMARK_MAIN();
