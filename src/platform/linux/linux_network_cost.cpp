// GLib's network monitor: "network-metered". The monitor is a process-wide
// singleton whose change signals arrive on the main context it was made in; it
// is made once inside a private context, and that context's pending events are
// dispatched (under a lock) before every read so the answer is current.
#include <gio/gio.h>

#include <mutex>

#include "platform/network_cost.hpp"

namespace wendloft::platform {

namespace {

class MonitorContext {
 public:
  MonitorContext() : context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_);
    monitor_ = g_network_monitor_get_default();
    if (monitor_ != nullptr) g_object_ref(monitor_);
    g_main_context_pop_thread_default(context_);
  }

  bool metered() {
    std::lock_guard lock(mutex_);
    if (monitor_ == nullptr) return false;
    while (g_main_context_iteration(context_, FALSE)) {
    }
    return g_network_monitor_get_network_metered(monitor_) != FALSE;
  }

 private:
  std::mutex mutex_;
  GMainContext* context_;
  GNetworkMonitor* monitor_ = nullptr;
};

// Made on first use and kept for the life of the process, as the monitor is.
MonitorContext& monitor_context() {
  static MonitorContext* context = new MonitorContext();
  return *context;
}

class GioNetworkCost final : public NetworkCost {
 public:
  bool is_metered_connection() override { return monitor_context().metered(); }
};

}  // namespace

std::unique_ptr<NetworkCost> open_network_cost() { return std::make_unique<GioNetworkCost>(); }

}  // namespace wendloft::platform
