#pragma once
// Scriptable process and power figures: every answer can be set or made to fail.
#include <deque>

#include "platform/system_figures.hpp"

namespace wendloft::test {

class FakeSystemFigures final : public platform::SystemFigures {
 public:
  std::optional<platform::ProcessTimes> times{platform::ProcessTimes{}};
  std::optional<std::uint64_t> working_set{0};
  std::optional<std::uint64_t> private_memory{0};
  std::uint32_t processors = 1;
  // Answers of successive power_status calls; when it runs dry, `power` answers.
  std::deque<std::optional<platform::PowerStatus>> power_answers;
  std::optional<platform::PowerStatus> power{platform::PowerStatus{1, 0}};

  int times_calls = 0;
  int power_calls = 0;

  std::optional<platform::ProcessTimes> process_times() override;
  std::optional<std::uint64_t> working_set_bytes() override { return working_set; }
  std::optional<std::uint64_t> private_bytes() override { return private_memory; }
  std::uint32_t processor_count() override { return processors; }
  std::optional<platform::PowerStatus> power_status() override;

  // Sets the process's CPU time so that kernel plus user time is `ms`.
  void set_cpu_ms(double ms);
};

}  // namespace wendloft::test
