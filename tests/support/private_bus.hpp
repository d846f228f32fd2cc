#pragma once
// A D-Bus daemon of the test's own, on a socket in a temporary folder, stopped
// by its process id with the test; and fake desktop services on it, each
// served on a thread of its own, recording calls and sending signals on demand.
#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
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

// One well-known name with objects described by introspection XML; method
// calls go to `answer` (on the service's thread), which returns the reply
// value (nullptr for none).
class BusService {
 public:
  using Answer = std::function<GVariant*(const std::string& path, const std::string& method, GVariant* parameters)>;
  struct Object {
    std::string path;
    std::string xml;  // one interface
  };

  BusService(const std::string& address, std::string name, std::vector<Object> objects, Answer answer);
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // Sends a signal from `path`; flushed before it returns.
  void emit(const std::string& path, const std::string& interface, const std::string& member, GVariant* parameters);

 private:
  void serve(const std::string& address);
  static void on_call(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  std::string name_;
  std::vector<Object> objects_;
  Answer answer_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool owned_ = false, failed_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
};

// org.freedesktop.Notifications.
class FakeNotificationService {
 public:
  struct Notification {
    std::uint32_t id = 0, replaces = 0;
    std::string summary, body;
    std::vector<std::string> actions;
    std::int32_t expire_ms = 0;
  };

  FakeNotificationService(const std::string& address, std::vector<std::string> capabilities);

  std::vector<Notification> notifications();
  std::vector<std::uint32_t> closed();
  void action_invoked(std::uint32_t id, const std::string& action);
  void notification_closed(std::uint32_t id, std::uint32_t reason);

 private:
  GVariant* answer(const std::string& method, GVariant* parameters);

  std::vector<std::string> capabilities_;
  std::mutex mutex_;
  std::vector<Notification> notifications_;
  std::vector<std::uint32_t> closed_;
  std::uint32_t next_id_ = 1;
  std::unique_ptr<BusService> service_;
};

}  // namespace wendloft::test
