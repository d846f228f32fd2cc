// Figures for keyword matching over a screen's worth of recognised text (60 lines)
// that holds no keyword, so every pattern is tried: built-in lists, then
// 200-entry lists as the server's tuning may send them.
#include <benchmark/benchmark.h>

#include <string>

#include "core/keywords/keyword_sets.hpp"
#include "core/keywords/match.hpp"

namespace {

using namespace wendloft;

std::string screen_text() {
  const char* lines[] = {
      "file  edit  view  history  bookmarks  tools  help",
      "https://www.example.org/news/2026/12/21/weather-and-traffic-update",
      "inbox (3) — quarterly report draft, budget figures and the meeting notes",
      "the hot water heater in the big house needs a new strip of sealant",
      "sign in  ·  settings  ·  privacy  ·  terms  ·  über uns  ·  日本語",
      "adults 12.50, children 6.00 — video rental shop open until 21:00",
  };
  std::string text;
  for (int i = 0; i < 60; ++i) {
    text += lines[i % 6];
    text += '\n';
  }
  return text;
}

KeywordSets server_sets() {
  KeywordSets sets;
  for (int i = 0; i < 200; ++i) {
    sets.explicit_words.push_back("zq" + std::to_string(i) + "word" + (i % 4 == 0 ? "*" : ""));
    sets.context_words.push_back("hot" + std::to_string(i) + " strip" + std::to_string(i) + (i % 5 ? "*" : ""));
  }
  return sets;
}

void run(benchmark::State& state, const KeywordSets& sets) {
  const std::string text = screen_text();
  for (auto _ : state) {
    auto hit = match_keywords(text, "www.example.org", "weather and traffic", sets);
    benchmark::DoNotOptimize(hit);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_MatchKeywordsBuiltIn(benchmark::State& state) { run(state, build_keyword_sets(std::nullopt)); }
BENCHMARK(BM_MatchKeywordsBuiltIn)->Unit(benchmark::kMicrosecond);

void BM_MatchKeywordsServer200(benchmark::State& state) { run(state, server_sets()); }
BENCHMARK(BM_MatchKeywordsServer200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
