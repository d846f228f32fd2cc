#pragma once
// A scriptable HTTP transport: records every exchange and answers from a script.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.hpp"

namespace wendloft::test {

struct FakeReply {
  // Nothing: the exchange fails as if no usable reply came.
  std::optional<std::uint16_t> status;
  // Handed to the sink one chunk at a time (unless a stream's status is not 2xx).
  std::vector<std::string> chunks;

  static FakeReply with(std::uint16_t status, std::string body = {});
  static FakeReply failure();
};

class FakeHttp final : public platform::HttpTransport {
 public:
  void close_http_session() override { ++closes; }
  std::optional<std::uint16_t> exchange(const platform::HttpExchange& request,
                                        const platform::BodySink& sink) override;

  // Replies in order; when the script is empty every exchange answers 200 with no body.
  void push(FakeReply reply) { script_.push_back(std::move(reply)); }

  std::vector<platform::HttpExchange> exchanges;
  int closes = 0;

 private:
  std::deque<FakeReply> script_;
};

}  // namespace wendloft::test
