// The agent's named pipe "\\.\pipe\{name}": message mode, local clients only,
// a protected DACL for the user and LocalSystem. Every handle is overlapped so
// that reads, writes and the wait for a client can give up or be woken; a
// message is written whole by end_message, and a read that completes without
// ERROR_MORE_DATA ends the peer's message.
#include <windows.h>
#include <sddl.h>

#include <optional>
#include <utility>

#include "platform/local_pipe.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_user_sid.hpp"

namespace wendloft::platform {
namespace {

using win32::error_text;
using win32::to_wide;

constexpr DWORD OUTPUT_BUFFER_BYTES = 1'048'576;
constexpr DWORD INPUT_BUFFER_BYTES = 65'536;

std::wstring pipe_path(std::string_view name) { return L"\\\\.\\pipe\\" + to_wide(name); }

DWORD wait_ms(std::chrono::milliseconds limit) {
  if (limit.count() <= 0) return 0;
  if (limit.count() >= static_cast<std::chrono::milliseconds::rep>(INFINITE)) return INFINITE - 1;
  return static_cast<DWORD>(limit.count());
}

// One overlapped operation at a time on one handle.
class Overlapped {
 public:
  Overlapped() { io_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() {
    if (io_.hEvent != nullptr) ::CloseHandle(io_.hEvent);
  }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;

  bool usable() const { return io_.hEvent != nullptr; }
  OVERLAPPED* start() {
    const HANDLE event = io_.hEvent;
    io_ = {};
    io_.hEvent = event;
    ::ResetEvent(event);
    return &io_;
  }

  // The outcome of the operation just started on `handle` (its call returned
  // `started`): ERROR_SUCCESS, ERROR_MORE_DATA, WAIT_TIMEOUT when `limit` (or
  // `also` being set) came first and the operation was cancelled, or the
  // system's error. `count` receives the bytes moved.
  DWORD finish(HANDLE handle, BOOL started, DWORD wait, DWORD& count, HANDLE also = nullptr) {
    count = 0;
    if (started == FALSE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_MORE_DATA) return ::GetOverlappedResult(handle, &io_, &count, FALSE) ? ERROR_SUCCESS : error;
      if (error != ERROR_IO_PENDING) return error;
      const HANDLE events[2] = {io_.hEvent, also};
      const DWORD woke = ::WaitForMultipleObjects(also != nullptr ? 2 : 1, events, FALSE, wait);
      if (woke != WAIT_OBJECT_0) {
        ::CancelIoEx(handle, &io_);
        ::GetOverlappedResult(handle, &io_, &count, TRUE);  // the operation must end before its record goes
        return WAIT_TIMEOUT;
      }
    }
    if (::GetOverlappedResult(handle, &io_, &count, FALSE) != FALSE) return ERROR_SUCCESS;
    return ::GetLastError();
  }

 private:
  OVERLAPPED io_{};
};

class PipeHandleConnection final : public PipeConnection {
 public:
  // `idle_limit` bounds every read and write; the client side has none.
  PipeHandleConnection(HANDLE pipe, bool server_side, std::optional<std::chrono::milliseconds> idle_limit)
      : pipe_(pipe), server_side_(server_side), wait_(idle_limit ? wait_ms(*idle_limit) : INFINITE) {}

  ~PipeHandleConnection() override {
    if (server_side_) ::DisconnectNamedPipe(pipe_);
    ::CloseHandle(pipe_);
  }
  PipeHandleConnection(const PipeHandleConnection&) = delete;
  PipeHandleConnection& operator=(const PipeHandleConnection&) = delete;

  std::expected<std::size_t, std::string> read(std::span<char> buffer) override {
    if (message_read_) return 0;
    if (!io_.usable()) return std::unexpected(std::string("CreateEvent failed"));
    DWORD count = 0;
    const BOOL started = ::ReadFile(pipe_, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, io_.start());
    switch (const DWORD outcome = io_.finish(pipe_, started, wait_, count)) {
      case ERROR_SUCCESS:
        message_read_ = true;
        return count;
      case ERROR_MORE_DATA:
        return count;
      case WAIT_TIMEOUT:
        return std::unexpected(std::string("ReadFile: idle too long"));
      default:
        return std::unexpected("ReadFile: " + error_text(outcome));
    }
  }

  std::expected<void, std::string> write(std::string_view bytes) override {
    if (message_sent_) return std::unexpected(std::string("the message was already ended"));
    outgoing_.append(bytes);
    return {};
  }

  void end_message() override {
    if (message_sent_) return;
    message_sent_ = true;
    if (!io_.usable()) return;
    DWORD count = 0;
    const BOOL started =
        ::WriteFile(pipe_, outgoing_.data(), static_cast<DWORD>(outgoing_.size()), nullptr, io_.start());
    io_.finish(pipe_, started, wait_, count);
    outgoing_.clear();
    outgoing_.shrink_to_fit();
  }

  bool wait_peer_closed(std::chrono::milliseconds limit) override {
    if (!io_.usable()) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char discard[4096];
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      DWORD count = 0;
      const BOOL started = ::ReadFile(pipe_, discard, sizeof discard, nullptr, io_.start());
      const DWORD outcome = io_.finish(pipe_, started, wait_ms(left), count);
      if (outcome == WAIT_TIMEOUT) return false;
      if (outcome != ERROR_SUCCESS && outcome != ERROR_MORE_DATA) return true;  // broken: the peer is gone
    }
  }

  std::string peer_user_sid() const override {
    ULONG pid = 0;
    const BOOL known =
        server_side_ ? ::GetNamedPipeClientProcessId(pipe_, &pid) : ::GetNamedPipeServerProcessId(pipe_, &pid);
    if (known == FALSE) return {};
    return win32::user_sid_of_process_id(pid);
  }

 private:
  HANDLE pipe_;
  bool server_side_;
  DWORD wait_;
  Overlapped io_;
  std::string outgoing_;
  bool message_read_ = false;
  bool message_sent_ = false;
};

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// A protected DACL: full access for `user_sid` and LocalSystem, nobody else.
std::expected<SecurityDescriptor, std::string> user_and_system_only(const std::string& user_sid) {
  const std::wstring sddl = L"D:P(A;;GA;;;" + to_wide(user_sid) + L")(A;;GA;;;SY)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr) ==
      FALSE)
    return std::unexpected("ConvertStringSecurityDescriptorToSecurityDescriptorW: " + win32::last_error_text());
  return SecurityDescriptor(descriptor);
}

HANDLE create_instance(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor, bool first) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  return ::CreateNamedPipeW(path.c_str(),
                            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            PIPE_UNLIMITED_INSTANCES, OUTPUT_BUFFER_BYTES, INPUT_BUFFER_BYTES, 0, &attributes);
}

// Always one instance waiting for the next client; a connected one goes to
// its connection and a new instance takes its place at once.
class PipeInstanceListener final : public PipeListener {
 public:
  PipeInstanceListener(std::wstring path, SecurityDescriptor descriptor, HANDLE first, HANDLE closed)
      : path_(std::move(path)), descriptor_(std::move(descriptor)), waiting_(first), closed_(closed) {}

  ~PipeInstanceListener() override {
    if (waiting_ != INVALID_HANDLE_VALUE) ::CloseHandle(waiting_);
    ::CloseHandle(closed_);
  }
  PipeInstanceListener(const PipeInstanceListener&) = delete;
  PipeInstanceListener& operator=(const PipeInstanceListener&) = delete;

  std::expected<std::unique_ptr<PipeConnection>, std::string> accept(std::chrono::milliseconds idle_limit) override {
    if (::WaitForSingleObject(closed_, 0) == WAIT_OBJECT_0) return std::unexpected(std::string("the pipe is closed"));
    if (waiting_ == INVALID_HANDLE_VALUE) {
      waiting_ = create_instance(path_, descriptor_.get(), false);
      if (waiting_ == INVALID_HANDLE_VALUE) return std::unexpected("CreateNamedPipeW: " + win32::last_error_text());
    }
    if (!connecting_.usable()) return std::unexpected(std::string("CreateEvent failed"));
    DWORD count = 0;
    const BOOL started = ::ConnectNamedPipe(waiting_, connecting_.start());
    const DWORD outcome = started == FALSE && ::GetLastError() == ERROR_PIPE_CONNECTED
                              ? ERROR_SUCCESS
                              : connecting_.finish(waiting_, started, INFINITE, count, closed_);
    if (outcome == WAIT_TIMEOUT) return std::unexpected(std::string("the pipe is closed"));
    if (outcome != ERROR_SUCCESS) {
      // A client that came and went: this instance is spent.
      ::DisconnectNamedPipe(waiting_);
      ::CloseHandle(std::exchange(waiting_, INVALID_HANDLE_VALUE));
      return std::unexpected("ConnectNamedPipe: " + error_text(outcome));
    }
    auto connection = std::make_unique<PipeHandleConnection>(std::exchange(waiting_, INVALID_HANDLE_VALUE), true,
                                                             idle_limit);
    waiting_ = create_instance(path_, descriptor_.get(), false);
    return connection;
  }

  void close() override { ::SetEvent(closed_); }

 private:
  std::wstring path_;
  SecurityDescriptor descriptor_;
  HANDLE waiting_;
  HANDLE closed_;
  Overlapped connecting_;
};

class NamedPipes final : public LocalPipes {
 public:
  std::expected<std::unique_ptr<PipeConnection>, PipeOpenError> open(std::string_view name) override {
    // Identification only: a server may learn who we are, never act as us.
    const HANDLE pipe = ::CreateFileW(pipe_path(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT |
                                      SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND: return std::unexpected(PipeOpenError::absent);
        case ERROR_PIPE_BUSY: return std::unexpected(PipeOpenError::busy);
        default: return std::unexpected(PipeOpenError::failed);
      }
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) == FALSE) {
      ::CloseHandle(pipe);
      return std::unexpected(PipeOpenError::failed);
    }
    return std::make_unique<PipeHandleConnection>(pipe, false, std::nullopt);
  }

  std::expected<std::unique_ptr<PipeListener>, PipeCreateFailure> create(std::string_view name) override {
    const std::string user = process_user_sid();
    if (user.empty()) return std::unexpected(PipeCreateFailure{PipeCreateError::security, "the user SID is unknown"});
    auto descriptor = user_and_system_only(user);
    if (!descriptor) return std::unexpected(PipeCreateFailure{PipeCreateError::security, descriptor.error()});
    const std::wstring path = pipe_path(name);
    // Another server's instances, waiting or busy, are found without taking one.
    if (::WaitNamedPipeW(path.c_str(), 1) != FALSE || ::GetLastError() != ERROR_FILE_NOT_FOUND)
      return std::unexpected(PipeCreateFailure{PipeCreateError::taken, "a server holds the name"});
    const HANDLE first = create_instance(path, descriptor->get(), true);
    if (first == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // The first instance of a name another server holds is refused.
      const auto kind = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY ? PipeCreateError::taken
                                                                                 : PipeCreateError::failed;
      return std::unexpected(PipeCreateFailure{kind, "CreateNamedPipeW: " + error_text(error)});
    }
    const HANDLE closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (closed == nullptr) {
      ::CloseHandle(first);
      return std::unexpected(PipeCreateFailure{PipeCreateError::failed, "CreateEventW: " + win32::last_error_text()});
    }
    return std::make_unique<PipeInstanceListener>(path, std::move(*descriptor), first, closed);
  }

  std::uint32_t session_id() override {
    DWORD session = 0;
    if (::ProcessIdToSessionId(::GetCurrentProcessId(), &session) == FALSE) return 0;
    return session;
  }
  std::string process_user_sid() override { return platform::process_user_sid(); }
  std::string system_user_sid() override { return win32::LOCAL_SYSTEM_SID; }
};

}  // namespace

LocalPipes& system_local_pipes() {
  static NamedPipes pipes;
  return pipes;
}

}  // namespace wendloft::platform
