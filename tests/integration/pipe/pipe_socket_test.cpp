// Both ends of the agent's pipe over real Unix sockets in a private runtime folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "core/json/writer.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/test_pipe_server.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

platform::LocalPipes& pipes() { return platform::system_local_pipes(); }

// A raw Unix socket, for peers that do what the program's own ends never do.
class RawSocket {
 public:
  RawSocket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  explicit RawSocket(int fd) : fd_(fd) {}
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(RawSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  int fd() const { return fd_; }

  static sockaddr_un address(const std::filesystem::path& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
  }
  bool connect_to(const std::filesystem::path& path) {
    const auto a = address(path);
    return ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
  bool listen_at(const std::filesystem::path& path, int backlog) {
    const auto a = address(path);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, backlog) == 0;
  }
  RawSocket accept_one() { return RawSocket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)); }
  void send_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void end() { ::shutdown(fd_, SHUT_WR); }
  // Everything until the peer's end (or an error).
  std::string read_all() {
    std::string out;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

class PipeSocketTest : public test::DataFolderTest {
 protected:
  PipeSocketTest() {
    service_.route = [this](const Request& request) {
      ++routed_;
      if (on_route_) on_route_(request);
      auto body = json::Value::object();
      body.set("path", json::Value::from_string(request.path));
      if (request.body) body.set("body", *request.body);
      return Response{200, std::move(body)};
    };
    service_.times = {100ms, 2'000ms, 500ms};
  }
  std::filesystem::path socket_path() const { return server_.socket_path(); }
  void start_server() {
    server_.start(service_);
    ASSERT_TRUE(RawSocket().connect_to(socket_path()));
  }
  void stop_server() { server_.stop(); }

  test::TestPipeServer server_;
  PipeService service_;
  std::atomic<int> routed_{0};
  std::function<void(const Request&)> on_route_;
};

TEST_F(PipeSocketTest, ARequestReachesTheRouterAndItsReplyComesBack) {
  start_server();
  auto body = json::Value::object();
  body.set("slot", json::Value::from_string("win-marqo"));
  const auto response = pipe_request(pipes(), {"POST", "/local/models/delete", body});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(json::to_compact(response->body), R"({"body":{"slot":"win-marqo"},"path":"/local/models/delete"})");

  struct stat info {};
  ASSERT_EQ(::lstat(socket_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PipeSocketTest, WithoutAnAgentTheClientGivesUpAtOnce) {
  const auto started = Clock::now();
  EXPECT_FALSE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}));
  EXPECT_LT(Clock::now() - started, 1s);
  // A socket file left by an agent that ended counts as no agent, too.
  { RawSocket stale; ASSERT_TRUE(stale.listen_at(socket_path(), 1)); }
  EXPECT_FALSE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}));
  EXPECT_LT(Clock::now() - started, 1s);
}

TEST_F(PipeSocketTest, AStaleSocketIsReplaced) {
  { RawSocket stale; ASSERT_TRUE(stale.listen_at(socket_path(), 1)); }
  start_server();
  EXPECT_TRUE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}));
  EXPECT_EQ(log_text().find("pipe-create-failed"), std::string::npos);
}

TEST_F(PipeSocketTest, ANameHeldByALiveServerIsRetriedUntilItIsFree) {
  auto holder = std::make_unique<RawSocket>();
  ASSERT_TRUE(holder->listen_at(socket_path(), 16));
  server_.start(service_, false);
  std::this_thread::sleep_for(350ms);
  const std::string log = log_text();
  std::size_t failures = 0;
  for (auto at = log.find("pipe-create-failed"); at != std::string::npos; at = log.find("pipe-create-failed", at + 1))
    ++failures;
  EXPECT_GE(failures, 2u);
  EXPECT_EQ(routed_, 0);  // the holder's probes are no requests

  holder.reset();
  ::unlink(socket_path().c_str());
  const auto deadline = Clock::now() + 5s;
  std::optional<Response> response;
  while (!response && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    response = pipe_request(pipes(), {"GET", "/local/status", std::nullopt});
  }
  EXPECT_TRUE(response);
}

TEST_F(PipeSocketTest, ABusyServerIsRetriedUntilFreeOrTheDeadline) {
  // A listener with no room: one queued client fills its backlog.
  RawSocket busy_server;
  ASSERT_TRUE(busy_server.listen_at(socket_path(), 0));
  RawSocket filler;
  ASSERT_TRUE(filler.connect_to(socket_path()));

  const PipeClientTimes short_times{400ms, 100ms};
  auto started = Clock::now();
  EXPECT_FALSE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}, short_times));
  EXPECT_GE(Clock::now() - started, 400ms);

  started = Clock::now();
  auto client = std::async(std::launch::async, [&] {
    return pipe_request(pipes(), {"GET", "/local/status", std::nullopt}, {5s, 100ms});
  });
  std::this_thread::sleep_for(300ms);
  busy_server.accept_one();  // the filler leaves the queue, the client gets in
  RawSocket served = busy_server.accept_one();
  EXPECT_EQ(served.read_all(), R"({"method":"GET","path":"/local/status","body":null})");
  served.send_all(R"({"status":204,"body":null})");
  served.end();
  const auto response = client.get();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 204);
  EXPECT_GE(Clock::now() - started, 300ms);
}

// A request body that makes the whole message exactly `size` bytes.
Request request_of_size(std::size_t size) {
  const std::size_t frame = write_request({"POST", "/x", json::Value::from_string("")}).size();
  return {"POST", "/x", json::Value::from_string(std::string(size - frame, 'a'))};
}

TEST_F(PipeSocketTest, TheAgentTakesRequestsUpToTheLimit) {
  start_server();
  EXPECT_EQ(write_request(request_of_size(PIPE_MESSAGE_LIMIT)).size(), PIPE_MESSAGE_LIMIT);
  EXPECT_FALSE(pipe_request(pipes(), request_of_size(PIPE_MESSAGE_LIMIT + 1)));
  EXPECT_EQ(routed_, 0);
  service_.route = [](const Request&) { return Response{200, json::Value::null_value()}; };
  stop_server();
  start_server();
  const auto response = pipe_request(pipes(), request_of_size(PIPE_MESSAGE_LIMIT));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(PipeSocketTest, TheClientTakesRepliesUpToTheLimit) {
  std::size_t reply_size = 0;
  service_.route = [&](const Request&) {
    const std::size_t frame = write_response({200, json::Value::from_string("")}).size();
    return Response{200, json::Value::from_string(std::string(reply_size - frame, 'r'))};
  };
  start_server();
  reply_size = PIPE_MESSAGE_LIMIT;
  const auto exact = pipe_request(pipes(), {"GET", "/big", std::nullopt});
  ASSERT_TRUE(exact);
  EXPECT_EQ(write_response(*exact).size(), PIPE_MESSAGE_LIMIT);
  reply_size = PIPE_MESSAGE_LIMIT + 1;
  EXPECT_FALSE(pipe_request(pipes(), {"GET", "/big", std::nullopt}));
}

TEST_F(PipeSocketTest, TwoClientsAreServedAtTheSameTime) {
  // Each request waits in the router until both have arrived.
  std::mutex mutex;
  std::condition_variable both;
  int inside = 0;
  on_route_ = [&](const Request&) {
    std::unique_lock lock(mutex);
    ++inside;
    both.notify_all();
    EXPECT_TRUE(both.wait_for(lock, 5s, [&] { return inside == 2; }));
  };
  start_server();
  auto first = std::async(std::launch::async, [] { return pipe_request(pipes(), {"GET", "/a", std::nullopt}); });
  auto second = std::async(std::launch::async, [] { return pipe_request(pipes(), {"GET", "/b", std::nullopt}); });
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(second.get());
  EXPECT_EQ(routed_, 2);
}

TEST_F(PipeSocketTest, BadMessagesAndIdleClientsAreDroppedWithoutAReply) {
  start_server();
  for (const std::string message : {"", "{\"method\":\"GET\"", R"({"method":"GET","path":"/p"} x)"}) {
    RawSocket client;
    ASSERT_TRUE(client.connect_to(socket_path()));
    client.send_all(message);
    client.end();
    EXPECT_EQ(client.read_all(), "") << message;
  }
  // Sends nothing and never ends its message: dropped after the idle limit.
  RawSocket idle;
  ASSERT_TRUE(idle.connect_to(socket_path()));
  const auto started = Clock::now();
  // Others are served meanwhile.
  EXPECT_TRUE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}));
  EXPECT_EQ(idle.read_all(), "");
  EXPECT_GE(Clock::now() - started, 1'500ms);
  EXPECT_EQ(routed_, 1);
}

TEST_F(PipeSocketTest, AQuittingReplyReachesTheClientBeforeTheQuit) {
  std::atomic<int> quits{0};
  service_.route = [](const Request&) {
    Response reply{200, json::Value::object()};
    reply.quit_after_reply = true;
    return reply;
  };
  service_.request_quit = [&] { ++quits; };
  start_server();
  const auto response = pipe_request(pipes(), {"POST", "/local/uninstall", std::nullopt});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  const auto deadline = Clock::now() + 2s;
  while (quits == 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(quits, 1);
}

TEST_F(PipeSocketTest, AnUnusableRuntimeFolderEndsTheServer) {
  std::filesystem::permissions(server_.runtime_folder(), std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
                               std::filesystem::perm_options::add);
  pipe_server(pipes(), service_);  // returns at once
  EXPECT_NE(log_text().find("pipe-security-failed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
}

// Runs `body` in a child process as the user "nobody"; its exit code.
template <class Body>
int as_other_user(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(PipeSocketTest, TheAgentClosesAClientOfAnotherUserUnread) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  start_server();
  // Let the other user reach the socket, so only the agent's own check stands.
  std::filesystem::permissions(server_.runtime_folder(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  ::chmod(socket_path().c_str(), 0666);
  const int outcome = as_other_user([this] {
    RawSocket client;
    if (!client.connect_to(socket_path())) return 10;
    client.send_all(R"({"method":"GET","path":"/local/status"})");
    client.end();
    return client.read_all().empty() ? 0 : 11;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(routed_, 0);
  std::filesystem::permissions(server_.runtime_folder(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(pipe_request(pipes(), {"GET", "/local/status", std::nullopt}));
}

TEST_F(PipeSocketTest, TheClientRefusesAServerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Named by root in the private folder, listening as the other user.
    RawSocket server;
    const auto a = RawSocket::address(socket_path());
    if (::bind(server.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ::_exit(10);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(server.fd(), 4) != 0) ::_exit(11);
    (void)!::write(ready[1], "r", 1);
    RawSocket client = server.accept_one();
    ::_exit(client.read_all().empty() ? 0 : 12);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_FALSE(pipe_request(pipes(), {"POST", "/local/signout", std::nullopt}));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the foreign server received bytes";
  EXPECT_NE(log_text().find("pipe-server-not-ours"), std::string::npos);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace wendloft
