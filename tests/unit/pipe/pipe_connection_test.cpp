// The server's side of one connection and the message reader, on a scripted connection.
#include <gtest/gtest.h>

#include <string>

#include "core/pipe/pipe_transport.hpp"
#include "support/fake_pipe.hpp"

namespace wendloft {
namespace {

using test::FakePipeConnection;

TEST(ReadPipeMessage, AcceptsUpToTheLimitAndNotOneByteMore) {
  FakePipeConnection exact(std::string(PIPE_MESSAGE_LIMIT, 'a'));
  const auto message = read_pipe_message(exact);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->size(), PIPE_MESSAGE_LIMIT);
  EXPECT_EQ(exact.reads, static_cast<int>(PIPE_MESSAGE_LIMIT / PIPE_READ_BYTES) + 1);  // 16 KiB pieces, then the end

  FakePipeConnection over(std::string(PIPE_MESSAGE_LIMIT + 1, 'a'));
  EXPECT_FALSE(read_pipe_message(over));

  FakePipeConnection empty;
  const auto nothing = read_pipe_message(empty);
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());

  FakePipeConnection broken("{\"method\":");
  broken.break_at_end = true;
  EXPECT_FALSE(read_pipe_message(broken));
}

struct Served {
  int routed = 0;
  int quits = 0;
  std::optional<Request> last;
};

PipeService service_for(Served& served, Response reply) {
  PipeService service;
  service.route = [&served, reply](const Request& request) {
    ++served.routed;
    served.last = request;
    return reply;
  };
  service.request_quit = [&served] { ++served.quits; };
  service.times.idle_limit = std::chrono::milliseconds(1234);
  service.times.quit_wait = std::chrono::milliseconds(567);
  return service;
}

TEST(ServePipeConnection, AnswersARequestAndWaitsForTheClientToFinish) {
  Served served;
  FakePipeConnection connection(R"({"method":"GET","path":"/local/status?log=1"})");
  serve_pipe_connection(connection, service_for(served, Response{200, json::Value::object()}));
  ASSERT_EQ(served.routed, 1);
  EXPECT_EQ(served.last->path, "/local/status?log=1");
  EXPECT_FALSE(served.last->body);
  EXPECT_EQ(connection.written, R"({"status":200,"body":{}})");
  EXPECT_EQ(connection.ends, 1);
  EXPECT_EQ(connection.waited_with, std::chrono::milliseconds(1234));
  EXPECT_EQ(served.quits, 0);
}

TEST(ServePipeConnection, MessagesThatAreNoRequestGetNoReply) {
  const std::string cases[] = {"", "not json", R"({"method":"GET","method":"GET","path":"/p"})",
                               R"({"method":"GET","path":"/p"}!)", std::string(PIPE_MESSAGE_LIMIT + 1, ' ')};
  for (const auto& message : cases) {
    Served served;
    FakePipeConnection connection(message);
    serve_pipe_connection(connection, service_for(served, Response{200, json::Value::object()}));
    EXPECT_EQ(served.routed, 0) << message.substr(0, 40);
    EXPECT_TRUE(connection.written.empty()) << message.substr(0, 40);
  }
}

TEST(ServePipeConnection, QuitsOnlyAfterTheQuittingReplyWasHandedOver) {
  Served served;
  Response reply{200, json::Value::object()};
  reply.quit_after_reply = true;
  auto service = service_for(served, reply);
  // The quit comes after the reply is written and the wait for the client is over.
  FakePipeConnection* seen = nullptr;
  service.request_quit = [&] {
    ++served.quits;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->written, R"({"status":200,"body":{}})");
    EXPECT_EQ(seen->waited_with, std::chrono::milliseconds(567));
  };
  for (const bool client_finished : {true, false}) {
    FakePipeConnection connection(R"({"method":"POST","path":"/local/uninstall"})");
    connection.peer_closes = client_finished;
    seen = &connection;
    serve_pipe_connection(connection, service);
  }
  EXPECT_EQ(served.quits, 2);
}

}  // namespace
}  // namespace wendloft
