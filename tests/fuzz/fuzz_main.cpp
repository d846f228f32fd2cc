// The libFuzzer entry of a fuzzer program that links exactly one target.
#include "fuzz/fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& all = wendloft::fuzz::targets();
  wendloft::fuzz::require(all.size() == 1, "one target per fuzzer program");
  all.front().run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
