#include "support/fake_system_figures.hpp"

namespace wendloft::test {

std::optional<platform::ProcessTimes> FakeSystemFigures::process_times() {
  ++times_calls;
  return times;
}

std::optional<platform::PowerStatus> FakeSystemFigures::power_status() {
  ++power_calls;
  if (power_answers.empty()) return power;
  auto answer = power_answers.front();
  power_answers.pop_front();
  return answer;
}

void FakeSystemFigures::set_cpu_ms(double ms) {
  const auto ticks = static_cast<std::uint64_t>(ms * 10'000.0);
  times = platform::ProcessTimes{ticks / 4, ticks - ticks / 4};
}

}  // namespace wendloft::test
