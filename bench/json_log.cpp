// Figures for the JSON layer (a queue-sized document) and for one log line.
#include <benchmark/benchmark.h>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/log/log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace wendloft;

// 500 events shaped like the queue's records.
std::string queue_document() {
  json::Writer writer;
  writer.begin_array();
  for (int i = 0; i < 500; ++i) {
    writer.begin_object();
    writer.key("id");
    writer.string("3f0c8e5e-1d2b-4f6a-9c1e-" + std::to_string(100000000000 + i));
    writer.key("at");
    writer.string("2026-12-21T04:55:00.123Z");
    writer.key("source");
    writer.string("screen");
    writer.key("category");
    writer.string("sexual");
    writer.key("score");
    writer.number(0.6 + i * 1e-4);
    writer.key("tier");
    writer.string(i % 3 ? "digest" : "urgent");
    writer.key("trigger");
    writer.string("photo");
    writer.key("detail");
    writer.string("region 412x300 at 100,220");
    writer.key("looks");
    writer.integer(i % 256);
    writer.end_object();
  }
  writer.end_array();
  return writer.take();
}

void BM_JsonWriteQueue(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = queue_document();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWriteQueue);

void BM_JsonReadQueue(benchmark::State& state) {
  const std::string text = queue_document();
  for (auto _ : state) {
    auto value = json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReadQueue);

void BM_LogLine(benchmark::State& state) {
  const test::TempFolder folder;
  const test::ScopedEnv local_app_data("LOCALAPPDATA", folder.path().string());
  for (auto _ : state) log_line("scan-tick outputs=2 changed=1 regions=3");
}
BENCHMARK(BM_LogLine);

}  // namespace

BENCHMARK_MAIN();
