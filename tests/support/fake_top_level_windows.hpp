#pragma once
// Top-level windows for tests: a scripted list by title; raises and closes recorded.
#include <map>
#include <string>
#include <vector>

#include "platform/top_level_windows.hpp"

namespace wendloft::test {

class FakeTopLevelWindows final : public platform::TopLevelWindows {
 public:
  std::vector<platform::TitledWindow> find_titled(std::string_view title) override {
    const auto found = by_title.find(std::string(title));
    return found == by_title.end() ? std::vector<platform::TitledWindow>{} : found->second;
  }
  void restore_and_raise(platform::WindowHandle window) override { raised.push_back(window); }
  void post_close(platform::WindowHandle window) override { closed.push_back(window); }

  std::map<std::string, std::vector<platform::TitledWindow>> by_title;
  std::vector<platform::WindowHandle> raised, closed;
};

}  // namespace wendloft::test
