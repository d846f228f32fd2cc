#pragma once
// A tray for tests: every call is recorded in order; balloons succeed unless told.
#include <string>
#include <vector>

#include "platform/tray.hpp"

namespace wendloft::test {

class FakeTray final : public platform::Tray {
 public:
  struct Balloon {
    std::string title, text;
    platform::BalloonKind kind;
  };

  std::uint32_t icon_size() override { return system_icon_size; }
  bool add(const platform::TrayIconRecord& record) override { return record_icon("add", record); }
  bool modify(const platform::TrayIconRecord& record) override { return record_icon("modify", record); }
  bool remove() override {
    calls.push_back("remove");
    return true;
  }
  bool show_balloon(std::string_view title, std::string_view text, platform::BalloonKind kind) override {
    calls.push_back("balloon");
    balloons.push_back({std::string(title), std::string(text), kind});
    return balloons_shown;
  }
  void show_menu(const std::vector<platform::TrayMenuItem>& items) override {
    calls.push_back("menu");
    menus.push_back(items);
  }
  void ask(std::string_view text, std::string_view caption) override {
    calls.push_back("ask");
    questions.push_back(std::string(caption) + "|" + std::string(text));
  }
  void close_question() override { calls.push_back("close-question"); }

  std::uint32_t system_icon_size = 16;
  bool balloons_shown = true;
  std::vector<std::string> calls;
  std::vector<platform::TrayIconRecord> icons;  // of add and modify
  std::vector<Balloon> balloons;
  std::vector<std::vector<platform::TrayMenuItem>> menus;
  std::vector<std::string> questions;

 private:
  bool record_icon(const char* call, const platform::TrayIconRecord& record) {
    calls.push_back(call);
    icons.push_back(record);
    return true;
  }
};

}  // namespace wendloft::test
