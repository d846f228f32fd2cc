#include "support/fake_http.hpp"

namespace wendloft::test {

FakeReply FakeReply::with(std::uint16_t status, std::string body) {
  FakeReply reply;
  reply.status = status;
  if (!body.empty()) reply.chunks.push_back(std::move(body));
  return reply;
}

FakeReply FakeReply::failure() { return FakeReply{}; }

std::optional<std::uint16_t> FakeHttp::exchange(const platform::HttpExchange& request,
                                                const platform::BodySink& sink) {
  exchanges.push_back(request);
  FakeReply reply = FakeReply::with(200);
  if (!script_.empty()) {
    reply = std::move(script_.front());
    script_.pop_front();
  }
  if (!reply.status) return std::nullopt;
  const bool success = *reply.status >= 200 && *reply.status <= 299;
  if (request.stream && !success) return reply.status;
  for (const auto& chunk : reply.chunks) {
    if (!sink(chunk)) return std::nullopt;
  }
  return reply.status;
}

}  // namespace wendloft::test
