// The tray without desktop services: it shows nothing and logs what a user
// would have seen ("tray-status", "tray-balloon", "tray-question"); the control
// FIFO stands in for the user's clicks.
#include "platform/linux/tray_control_fifo.hpp"
#include "platform/tray.hpp"

namespace wendloft::platform {

namespace {

class HeadlessTray final : public Tray {
 public:
  HeadlessTray(std::function<void(std::string)> log, std::unique_ptr<linux_tray::ControlFifo> control)
      : log_(std::move(log)), control_(std::move(control)) {}

  std::uint32_t icon_size() override { return 16; }
  bool add(const TrayIconRecord& record) override { return show(record); }
  bool modify(const TrayIconRecord& record) override { return show(record); }
  bool remove() override { return true; }

  bool show_balloon(std::string_view title, std::string_view, BalloonKind) override {
    log_("tray-balloon " + std::string(title));
    return true;
  }

  void show_menu(const std::vector<TrayMenuItem>&) override {}

  void ask(std::string_view, std::string_view caption) override { log_("tray-question " + std::string(caption)); }
  void close_question() override {}

 private:
  bool show(const TrayIconRecord& record) {
    if (record.tooltip != shown_text_) log_("tray-status " + record.tooltip);
    shown_text_ = record.tooltip;
    return true;
  }

  std::function<void(std::string)> log_;
  std::unique_ptr<linux_tray::ControlFifo> control_;
  std::string shown_text_;
};

}  // namespace

std::unique_ptr<Tray> open_tray(MessageWindow& window, const TrayMessages& messages, std::uint32_t session,
                                std::function<void(std::string)> log) {
  auto control = linux_tray::open_control_fifo(window, messages, session, log);
  return std::make_unique<HeadlessTray>(std::move(log), std::move(control));
}

}  // namespace wendloft::platform
