#include "devserver/lib/fault.hpp"

namespace wendloft::devserver {

Fault Fault::reply(int status, std::string body, std::string content_type) {
  Fault fault;
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  return fault;
}

Fault Fault::redirect(std::string location) {
  Fault fault = reply(302, "{}");
  fault.headers.emplace_back("Location", std::move(location));
  return fault;
}

Fault Fault::sized(int status, std::size_t bytes) {
  Fault fault;
  fault.kind = Kind::sized_body;
  fault.status = status;
  fault.body_bytes = bytes;
  fault.content_type = "application/octet-stream";
  return fault;
}

Fault Fault::truncated(std::size_t announced, std::size_t sent) {
  Fault fault = sized(200, announced);
  fault.kind = Kind::truncated_body;
  fault.sent_bytes = sent;
  return fault;
}

Fault Fault::slow(std::size_t bytes, std::size_t chunk_bytes, std::chrono::milliseconds interval) {
  Fault fault = sized(200, bytes);
  fault.kind = Kind::slow_body;
  fault.chunk_bytes = chunk_bytes == 0 ? 1 : chunk_bytes;
  fault.chunk_interval = interval;
  return fault;
}

Fault Fault::close_without_reply() {
  Fault fault;
  fault.kind = Kind::close;
  return fault;
}

Fault Fault::delayed(std::chrono::milliseconds delay) {
  Fault fault;
  fault.kind = Kind::delay;
  fault.delay = delay;
  return fault;
}

void FaultTable::set(std::string method, std::string path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.insert_or_assign({std::move(method), std::move(path)}, std::move(fault));
}

void FaultTable::clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> FaultTable::find(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = faults_.find({method, path});
  if (it == faults_.end()) return std::nullopt;
  return it->second;
}

}  // namespace wendloft::devserver
