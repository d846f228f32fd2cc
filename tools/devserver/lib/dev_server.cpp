#include "devserver/lib/dev_server.hpp"

#include <sodium.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <fmt/format.h>
#include <mutex>
#include <thread>

#include "core/log/log.hpp"
#include "devserver/lib/connection_server.hpp"
#include "devserver/lib/routes.hpp"
#include "devserver/lib/store.hpp"

namespace wendloft::devserver {
namespace {

// Filler of the sized fault bodies.
std::string filler(std::size_t bytes) { return std::string(bytes, 'x'); }

// cpp-httplib files the peer's and its own address among the request headers.
bool is_pseudo_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT" ||
         name == ConnectionServer::kRangesRefused;
}

}  // namespace

bool RecordedRequest::has_header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

struct DevServer::Impl {
  explicit Impl(ServerOptions opts)
      : options(std::move(opts)), store(options.data_folder), context{store, options, [this](auto d) {
                                                                         return wait(d);
                                                                       }} {}

  bool wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(stop_mutex);
    return !stop_signal.wait_for(lock, duration, [this] { return stopping; });
  }

  void log(std::string line) {
    if (options.log) options.log(line);
  }

  // A fault on the route answers in its place (a `delay` only waits).
  httplib::Server::HandlerResponse apply_fault(const httplib::Request& req, httplib::Response& res) {
    auto fault = faults.find(req.method, req.path);
    if (!fault) return httplib::Server::HandlerResponse::Unhandled;
    if (fault->delay.count() > 0 && !wait(fault->delay)) {
      res.status = 503;
      return httplib::Server::HandlerResponse::Handled;
    }
    res.status = fault->status;
    for (const auto& [name, value] : fault->headers) res.set_header(name, value);
    switch (fault->kind) {
      case Fault::Kind::delay: return httplib::Server::HandlerResponse::Unhandled;
      case Fault::Kind::close: break;  // handled when the connection was accepted
      case Fault::Kind::reply:
        if (!fault->body.empty()) res.set_content(fault->body, fault->content_type);
        break;
      case Fault::Kind::sized_body: res.set_content(filler(fault->body_bytes), fault->content_type); break;
      case Fault::Kind::truncated_body: {
        const std::size_t sent = fault->sent_bytes;
        res.set_content_provider(fault->body_bytes, fault->content_type,
                                 [sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                   if (offset >= sent) return false;  // closes the connection mid-body
                                   const std::string chunk = filler(std::min({length, sent - offset,
                                                                              std::size_t{65'536}}));
                                   return sink.write(chunk.data(), chunk.size());
                                 });
        break;
      }
      case Fault::Kind::slow_body: {
        const std::size_t chunk_bytes = fault->chunk_bytes;
        const auto interval = fault->chunk_interval;
        res.set_content_provider(fault->body_bytes, fault->content_type,
                                 [this, chunk_bytes, interval](std::size_t, std::size_t length,
                                                               httplib::DataSink& sink) {
                                   if (!wait(interval)) return false;
                                   const std::string chunk = filler(std::min(length, chunk_bytes));
                                   return sink.write(chunk.data(), chunk.size());
                                 });
        break;
      }
    }
    return httplib::Server::HandlerResponse::Handled;
  }

  void record(const httplib::Request& req, const httplib::Response& res) {
    {
      std::lock_guard lock(records_mutex);
      if (record_limit == 0) return;
    }
    RecordedRequest entry;
    entry.method = req.method;
    entry.target = req.target;
    for (const auto& [name, value] : req.headers) {
      if (!is_pseudo_header(name)) entry.headers.emplace(name, value);
    }
    entry.body = req.body;
    entry.status = res.status;
    std::lock_guard lock(records_mutex);
    if (record_limit == 0) return;
    records.push_back(std::move(entry));
    while (records.size() > record_limit) records.pop_front();
  }

  ServerOptions options;
  Store store;
  Context context;
  FaultTable faults;
  ConnectionServer server;
  std::thread listener;
  std::atomic<bool> listen_ended{false};
  std::string host;
  std::uint16_t port = 0;

  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stopping = false;

  mutable std::mutex records_mutex;
  std::size_t record_limit = 0;
  std::deque<RecordedRequest> records;
};

DevServer::DevServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  if (sodium_init() < 0) impl_->log("sodium-init-failed");
}

DevServer::~DevServer() { stop(); }

std::expected<std::uint16_t, std::string> DevServer::start(const std::string& host, int port) {
  Impl& impl = *impl_;
  if (impl.listener.joinable()) return std::unexpected(std::string("already running"));
  if (auto opened = impl.store.open(); !opened) return std::unexpected(opened.error());

  ConnectionServer& server = impl.server;
  server.drops_connection = [&impl](const std::string& method, const std::string& path) {
    auto fault = impl.faults.find(method, path);
    if (!fault || fault->kind != Fault::Kind::close) return false;
    impl.log(fmt::format("{} {} closed-without-reply", log_text(method), log_text(path)));
    return true;
  };
  server.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) {
    // Many ranges of one file would make a reply far larger than the file.
    if (req.has_header(ConnectionServer::kRangesRefused)) {
      reply_error(res, 416, "too_many_ranges");
      return httplib::Server::HandlerResponse::Handled;
    }
    return impl.apply_fault(req, res);
  });
  // Recorded before the reply is written, so a client that has its reply finds it.
  server.set_post_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) { impl.record(req, res); });
  server.set_logger([&impl](const httplib::Request& req, const httplib::Response& res) {
    impl.log(fmt::format("{} {} {}", req.method, log_text(req.target), res.status));
  });
  // The server's own failures (no such route, a bad request) carry an error code;
  // a fault's reply stays exactly as the test set it.
  server.set_error_handler([&impl](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty() && !impl.faults.find(req.method, req.path))
      reply_error(res, res.status, res.status == 404 ? "not_found" : "failed");
  });
  // A change the store could not make was rolled back whole.
  server.set_exception_handler([&impl](const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
    try {
      std::rethrow_exception(thrown);
    } catch (const StoreError& failure) {
      impl.log(fmt::format("store-failed {} {} {}", req.method, log_text(req.path), log_text(failure.what())));
      reply_error(res, 500, "storage");
    } catch (...) {
      reply_error(res, 500, "failed");
    }
  });
  server.set_payload_max_length(8 * 1024 * 1024);
  add_auth_routes(server, impl.context);
  add_account_routes(server, impl.context);
  add_sync_routes(server, impl.context);
  add_file_routes(server, impl.context);

  const int bound = server.bind_listening(host, port);
  if (bound <= 0) return std::unexpected(fmt::format("cannot listen on {} port {}", host, port));
  impl.host = host;
  impl.port = static_cast<std::uint16_t>(bound);
  impl.listen_ended = false;
  impl.listener = std::thread([&impl] {
    impl.server.listen_after_bind();
    impl.listen_ended = true;
  });
  // stop() only reaches a server that is already listening.
  while (!server.is_running() && !impl.listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return impl.port;
}

void DevServer::stop() {
  Impl& impl = *impl_;
  {
    std::lock_guard lock(impl.stop_mutex);
    impl.stopping = true;
  }
  impl.stop_signal.notify_all();
  if (impl.listener.joinable()) {
    impl.server.stop();
    impl.listener.join();
  }
  std::lock_guard lock(impl.store.mutex);
  impl.store.close();
}

std::uint16_t DevServer::port() const { return impl_->port; }

std::string DevServer::base_url() const {
  const bool ipv6 = impl_->host.find(':') != std::string::npos;
  return fmt::format("http://{}{}{}:{}", ipv6 ? "[" : "", impl_->host, ipv6 ? "]" : "", impl_->port);
}

FaultTable& DevServer::faults() { return impl_->faults; }
Store& DevServer::store() { return impl_->store; }

void DevServer::record_requests(std::size_t count) {
  std::lock_guard lock(impl_->records_mutex);
  impl_->record_limit = count;
  while (impl_->records.size() > count) impl_->records.pop_front();
}

std::vector<RecordedRequest> DevServer::requests() const {
  std::lock_guard lock(impl_->records_mutex);
  return {impl_->records.begin(), impl_->records.end()};
}

}  // namespace wendloft::devserver
