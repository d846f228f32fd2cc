// Figures for pushing one event into a full queue (500 events), save included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/queue/event_queue.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;

OutgoingEvent bench_event(int n, const char* tier) {
  OutgoingEvent event;
  event.id = "3f0c8e5e-1d2b-4f6a-9c1e-" + std::to_string(100000000000 + n);
  event.at = "2026-12-21T04:55:00.123Z";
  event.source = "www.example.org";
  event.category = "sexual";
  event.score = 0.6 + n * 1e-4;
  event.tier = tier;
  event.trigger = "photo";
  event.detail = "region 412x300 at 100,220";
  event.found = "screen";
  event.looks = 2;
  event.agreement = "2/3";
  return event;
}

void BM_PushEventFullQueue(benchmark::State& state) {
  test::TempFolder folder;
  EventQueue queue = load_queue(folder / "queue.json");
  for (int i = 0; i < 500; ++i) queue.events.push_back(bench_event(i, i % 3 ? "digest" : "urgent"));
  int n = 500;
  for (auto _ : state) {
    ++n;
    benchmark::DoNotOptimize(push_event(queue, bench_event(n, n % 3 ? "digest" : "urgent")));
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder / "queue.json"));
}
BENCHMARK(BM_PushEventFullQueue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
