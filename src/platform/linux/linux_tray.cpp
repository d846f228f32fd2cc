// The tray of a Linux session: the icon as a StatusNotifierItem while a
// watcher shows it, balloons and the quit question as desktop
// notifications when the session bus has that service (the question only when
// it shows actions); whatever has no service is logged as a user would have
// seen it ("tray-status", "tray-balloon", "tray-question"). The control FIFO
// stands in for the user's clicks either way.
#include "platform/linux/desktop_notifications.hpp"
#include "platform/linux/existing_bus.hpp"
#include "platform/linux/status_notifier.hpp"
#include "platform/linux/tray_control_fifo.hpp"
#include "platform/tray.hpp"

namespace wendloft::platform {

namespace {

class DesktopTray final : public Tray {
 public:
  DesktopTray(std::function<void(std::string)> log, std::unique_ptr<linux_tray::ControlFifo> control,
              std::unique_ptr<linux_tray::StatusNotifier> notifier,
              std::unique_ptr<linux_tray::DesktopNotifications> notifications)
      : log_(std::move(log)), control_(std::move(control)), notifier_(std::move(notifier)),
        notifications_(std::move(notifications)) {}

  // Panels scale the pixmap to their own size; 22 is a common panel icon size.
  std::uint32_t icon_size() override { return notifier_ ? 22 : 16; }
  bool add(const TrayIconRecord& record) override {
    if (notifier_ && notifier_->add(record)) return true;
    return show(record);
  }
  bool modify(const TrayIconRecord& record) override {
    if (notifier_ && notifier_->modify(record)) return true;
    return show(record);
  }
  bool remove() override { return true; }

  bool show_balloon(std::string_view title, std::string_view text, BalloonKind) override {
    if (notifications_) return notifications_->show_balloon(title, text);
    log_("tray-balloon " + std::string(title));
    return true;
  }

  void show_menu(const std::vector<TrayMenuItem>&) override {}

  void ask(std::string_view text, std::string_view caption) override {
    if (notifications_ && notifications_->has_actions() && notifications_->ask(text, caption)) return;
    log_("tray-question " + std::string(caption));
  }
  void close_question() override {
    if (notifications_) notifications_->close_question();
  }

 private:
  bool show(const TrayIconRecord& record) {
    if (record.tooltip != shown_text_) log_("tray-status " + record.tooltip);
    shown_text_ = record.tooltip;
    return true;
  }

  std::function<void(std::string)> log_;
  std::unique_ptr<linux_tray::ControlFifo> control_;
  std::unique_ptr<linux_tray::StatusNotifier> notifier_;
  std::unique_ptr<linux_tray::DesktopNotifications> notifications_;
  std::string shown_text_;
};

}  // namespace

std::unique_ptr<Tray> open_tray(MessageWindow& window, const TrayMessages& messages, std::uint32_t session,
                                std::function<void(std::string)> log) {
  auto control = linux_tray::open_control_fifo(window, messages, session, log);
  GDBusConnection* bus = linux_bus::existing_session_bus();
  auto notifier = linux_tray::StatusNotifier::open(bus, window, messages);
  auto notifications = linux_tray::DesktopNotifications::open(bus, window, messages);
  if (bus != nullptr) g_object_unref(bus);  // the services keep their own reference
  return std::make_unique<DesktopTray>(std::move(log), std::move(control), std::move(notifier),
                                       std::move(notifications));
}

}  // namespace wendloft::platform
