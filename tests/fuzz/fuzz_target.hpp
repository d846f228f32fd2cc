#pragma once
// One fuzz target per reader of outside input. Each target file registers its
// function here; libFuzzer builds link one target with fuzz_main.cpp, and the
// unit tests link all of them to replay the committed seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace wendloft::fuzz {

using TargetFunction = void (*)(std::string_view input);

struct Target {
  const char* name;  // also the corpus folder: tests/fuzz/corpus/{name}
  TargetFunction run;
};

inline std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

inline bool register_target(const char* name, TargetFunction run) {
  targets().push_back({name, run});
  return true;
}

// A property that must hold for every input; a broken one ends the run, so the
// fuzzer keeps the input and a replay test fails.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace wendloft::fuzz

#define WENDLOFT_FUZZ_TARGET(name)                                                                       \
  static void fuzz_##name(std::string_view input);                                                       \
  [[maybe_unused]] static const bool fuzz_registered_##name = ::wendloft::fuzz::register_target(#name, fuzz_##name); \
  static void fuzz_##name(std::string_view input)
