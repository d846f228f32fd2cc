#pragma once
// A D-Bus daemon of the test's own, on a socket in a temporary folder, stopped
// by its process id with the test; and a notification service on it, served on
// a thread of its own, that records every call and sends the signals it is told.
#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_folder.hpp"


namespace wendloft::test {

class PrivateBus {
 public:
  PrivateBus();
  const std::string& address() const { return address_; }

 private:
  TempFolder folder_;
  std::unique_ptr<BackgroundProgram> daemon_;
  std::string address_;
};

class FakeNotificationService {
 public:
  struct Notification {
    std::uint32_t id = 0, replaces = 0;
    std::string summary, body;
    std::vector<std::string> actions;
    std::int32_t expire_ms = 0;
  };

  FakeNotificationService(const std::string& address, std::vector<std::string> capabilities);
  ~FakeNotificationService();

  std::vector<Notification> notifications();
  std::vector<std::uint32_t> closed();
  void action_invoked(std::uint32_t id, const std::string& action);
  void notification_closed(std::uint32_t id, std::uint32_t reason);

 private:
  void serve(const std::string& address);
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  std::vector<std::string> capabilities_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool owned_ = false;
  std::vector<Notification> notifications_;
  std::vector<std::uint32_t> closed_;
  std::uint32_t next_id_ = 1;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
};

}  // namespace wendloft::test
