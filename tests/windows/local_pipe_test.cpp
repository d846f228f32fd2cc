// The named pipe between threads of one process: messages each way, the
// instance that waits for the next client, names that are taken or absent,
// idle limits, and the security descriptor read back from the pipe itself.
// Wine does not enforce the DACL, so refusing other users is not shown here.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "core/pipe/pipe_transport.hpp"
#include "platform/local_pipe.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;
using platform::LocalPipes;
using platform::PipeConnection;
using platform::PipeListener;

// Test processes run side by side under one Wine server: each uses names of its own.
std::string unique_name(std::string_view what) {
  return "wendloft-test-" + std::string(what) + "-" + std::to_string(::GetCurrentProcessId());
}

std::wstring wide_path(const std::string& name) {
  return L"\\\\.\\pipe\\" + std::wstring(name.begin(), name.end());
}

class WindowsPipeTest : public ::testing::Test {
 protected:
  LocalPipes& pipes_ = platform::system_local_pipes();
  const std::string name_ = unique_name(::testing::UnitTest::GetInstance()->current_test_info()->name());

  std::unique_ptr<PipeListener> listen() {
    auto listener = pipes_.create(name_);
    EXPECT_TRUE(listener) << (listener ? "" : listener.error().detail);
    return listener ? std::move(*listener) : nullptr;
  }

  // As the product's client does: a busy name is tried again for a while.
  std::unique_ptr<PipeConnection> connect() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      auto connection = pipes_.open(name_);
      if (connection) return std::move(*connection);
      if (connection.error() != platform::PipeOpenError::busy || std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "cannot open the pipe: " << static_cast<int>(connection.error());
        return nullptr;
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  // Long messages are compared without printing them.
  static void expect_message(std::optional<std::string> seen, const std::string& expected) {
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size(), expected.size());
    EXPECT_TRUE(*seen == expected);
  }

  static void send(PipeConnection& connection, std::string_view message) {
    ASSERT_TRUE(connection.write(message));
    connection.end_message();
  }
};

TEST_F(WindowsPipeTest, CarriesOneMessageEachWay) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  const std::string request = "{\"method\":\"GET\"}" + std::string(100'000, 'q');
  const std::string reply(PIPE_MESSAGE_LIMIT, 'r');  // the largest a reader takes
  std::optional<std::string> seen_by_server;
  std::string client_sid;
  std::thread server([&] {
    auto connection = listener->accept(5s);
    ASSERT_TRUE(connection) << connection.error();
    client_sid = (*connection)->peer_user_sid();
    seen_by_server = read_pipe_message(**connection);
    send(**connection, reply);
    EXPECT_TRUE((*connection)->wait_peer_closed(5s));
  });
  auto client = connect();
  ASSERT_TRUE(client);
  EXPECT_EQ(client->peer_user_sid(), pipes_.process_user_sid());
  // Two writes make one message.
  ASSERT_TRUE(client->write(std::string_view(request).substr(0, 10)));
  send(*client, std::string_view(request).substr(10));
  expect_message(read_pipe_message(*client), reply);
  client.reset();
  server.join();
  expect_message(seen_by_server, request);
  EXPECT_FALSE(client_sid.empty());
  EXPECT_EQ(client_sid, pipes_.process_user_sid());
}

TEST_F(WindowsPipeTest, AnEmptyMessageAndAnOverlongOne) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  std::thread server([&] {
    for (int i = 0; i < 2; ++i) {
      auto connection = listener->accept(5s);
      ASSERT_TRUE(connection);
      if (i == 0) {
        EXPECT_EQ(read_pipe_message(**connection), "");
      } else {
        EXPECT_FALSE(read_pipe_message(**connection));  // past the limit
      }
    }
  });
  auto empty = connect();
  ASSERT_TRUE(empty);
  send(*empty, "");
  auto overlong = connect();
  ASSERT_TRUE(overlong);
  send(*overlong, std::string(PIPE_MESSAGE_LIMIT + 1, 'x'));
  server.join();
}

TEST_F(WindowsPipeTest, ServesARequestThroughTheProductsConnectionRoutine) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  PipeService service;
  service.route = [](const Request& request) { return Response{200, json::Value::from_string(request.path), false}; };
  std::thread server([&] {
    auto connection = listener->accept(5s);
    ASSERT_TRUE(connection);
    serve_pipe_connection(**connection, service);
  });
  auto client = connect();
  ASSERT_TRUE(client);
  send(*client, R"({"method":"GET","path":"/local/status","body":null})");
  const auto reply = read_pipe_message(*client);
  ASSERT_TRUE(reply);
  const auto response = read_response(*reply);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(write_response(*response), R"({"status":200,"body":"/local/status"})");
  client.reset();
  server.join();
}

TEST_F(WindowsPipeTest, ClientsAreServedSideBySide) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  // Both connect before either is answered: a fresh instance waits after each accept.
  auto first = connect();
  std::thread acceptor([&] {
    for (int i = 0; i < 2; ++i) {
      auto connection = listener->accept(5s);
      ASSERT_TRUE(connection);
      std::thread([connection = std::move(*connection)] {
        const auto message = read_pipe_message(*connection);
        ASSERT_TRUE(message);
        send(*connection, "echo " + *message);
        connection->wait_peer_closed(5s);
      }).detach();
    }
  });
  auto second = connect();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  send(*second, "two");
  send(*first, "one");
  EXPECT_EQ(read_pipe_message(*second), "echo two");
  EXPECT_EQ(read_pipe_message(*first), "echo one");
  acceptor.join();
}

TEST_F(WindowsPipeTest, NamesThatAreAbsentBusyOrTaken) {
  EXPECT_EQ(pipes_.open(name_).error(), platform::PipeOpenError::absent);
  {
    auto listener = listen();
    ASSERT_TRUE(listener);
    auto again = pipes_.create(name_);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, platform::PipeCreateError::taken) << again.error().detail;
    // The one waiting instance is taken by a client the server has not accepted yet.
    auto first = connect();
    ASSERT_TRUE(first);
    EXPECT_EQ(pipes_.open(name_).error(), platform::PipeOpenError::busy);
  }
  // Once the server and its instances are gone the name is free again.
  EXPECT_EQ(pipes_.open(name_).error(), platform::PipeOpenError::absent);
  EXPECT_TRUE(listen());
}

TEST_F(WindowsPipeTest, AServerGivesUpOnAnIdleClient) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  auto client = connect();
  ASSERT_TRUE(client);
  auto connection = listener->accept(300ms);
  ASSERT_TRUE(connection);
  const auto started = std::chrono::steady_clock::now();
  std::array<char, 64> buffer;
  EXPECT_FALSE((*connection)->read(buffer));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 5s);
  // A client that stays does not hold the server past its limit either.
  EXPECT_FALSE((*connection)->wait_peer_closed(200ms));
  client.reset();
  EXPECT_TRUE((*connection)->wait_peer_closed(5s));
}

TEST_F(WindowsPipeTest, CloseWakesAWaitingAcceptForGood) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  auto waiting = std::async(std::launch::async, [&] { return listener->accept(1s).has_value(); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  listener->close();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  EXPECT_FALSE(listener->accept(1s));
}

// The descriptor as the pipe holds it: protected, full access for this user
// and LocalSystem, nobody else.
TEST_F(WindowsPipeTest, ItsDaclAdmitsOnlyTheUserAndTheSystem) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  const HANDLE pipe = ::CreateFileW(wide_path(name_).c_str(), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << ::GetLastError();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor),
            ERROR_SUCCESS);
  ::CloseHandle(pipe);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 2);
  std::vector<std::string> granted;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &entry));
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // GENERIC_ALL as given, or as the pipe's generic mapping turns it into full access.
    EXPECT_TRUE(ace->Mask == GENERIC_ALL || (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS) << std::hex << ace->Mask;
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(const_cast<DWORD*>(&ace->SidStart), &text));
    granted.emplace_back(text, text + std::wcslen(text));
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  EXPECT_EQ(granted, (std::vector<std::string>{pipes_.process_user_sid(), pipes_.system_user_sid()}));
}

// The client half of the two-process test: runs only as that test's child.
TEST(WindowsPipeChild, AsksTheParentsServer) {
  wchar_t name[128];
  if (::GetEnvironmentVariableW(L"WENDLOFT_TEST_PIPE", name, 128) == 0) GTEST_SKIP() << "run by the two-process test";
  LocalPipes& pipes = platform::system_local_pipes();
  auto connection = pipes.open(std::string(name, name + std::wcslen(name)));
  ASSERT_TRUE(connection);
  EXPECT_EQ((*connection)->peer_user_sid(), pipes.process_user_sid());
  ASSERT_TRUE((*connection)->write("from pid " + std::to_string(::GetCurrentProcessId())));
  (*connection)->end_message();
  EXPECT_EQ(read_pipe_message(**connection), "welcome");
}

TEST_F(WindowsPipeTest, CarriesAnExchangeBetweenTwoProcesses) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  wchar_t program[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=WindowsPipeChild.AsksTheParentsServer";
  ASSERT_TRUE(::SetEnvironmentVariableW(L"WENDLOFT_TEST_PIPE", std::wstring(name_.begin(), name_.end()).c_str()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started =
      ::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(L"WENDLOFT_TEST_PIPE", nullptr);
  ASSERT_TRUE(started) << ::GetLastError();

  auto connection = listener->accept(20s);
  ASSERT_TRUE(connection);
  // The client is known by its process: another one, of the same user.
  EXPECT_EQ((*connection)->peer_user_sid(), pipes_.process_user_sid());
  EXPECT_EQ(read_pipe_message(**connection), "from pid " + std::to_string(child.dwProcessId));
  send(**connection, "welcome");
  EXPECT_TRUE((*connection)->wait_peer_closed(20s));
  ASSERT_EQ(::WaitForSingleObject(child.hProcess, 30'000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u) << "the child's own checks";
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
}

TEST(WindowsPipeIdentity, SessionAndUserAreKnown) {
  LocalPipes& pipes = platform::system_local_pipes();
  DWORD session = 0;
  ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
  EXPECT_EQ(pipes.session_id(), session);
  EXPECT_TRUE(pipes.process_user_sid().starts_with("S-1-5-")) << pipes.process_user_sid();
  EXPECT_EQ(pipes.process_user_sid(), platform::process_user_sid());
  EXPECT_EQ(pipes.system_user_sid(), "S-1-5-18");
}

}  // namespace
}  // namespace wendloft
