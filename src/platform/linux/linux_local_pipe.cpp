// Unix stream sockets in the runtime folder stand for the named pipe: the
// socket file is made private (0600) before it gets its name, SO_PEERCRED tells
// both ends who is at the other one, and a half-close ends a message.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/environment.hpp"
#include "platform/local_pipe.hpp"
#include "platform/runtime_folder.hpp"

namespace wendloft::platform {
namespace {

std::string system_text(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// The Windows form of a Unix user: the "Unix User" authority with the uid.
std::string unix_user_sid(uid_t uid) { return "S-1-22-1-" + std::to_string(uid); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool socket_address(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

int connect_socket(int fd, const sockaddr_un& address) {
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::expected<std::filesystem::path, PipeCreateFailure> endpoint_path(std::string_view name) {
  auto folder = runtime_folder();
  if (!folder) return std::unexpected(PipeCreateFailure{PipeCreateError::security, folder.error()});
  return *folder / std::string(name);
}

class SocketConnection final : public PipeConnection {
 public:
  explicit SocketConnection(int fd) : fd_(fd) {}

  std::expected<std::size_t, std::string> read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), 0);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected("recv: idle too long");
      return std::unexpected(system_text("recv"));
    }
  }

  std::expected<void, std::string> write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected("send: idle too long");
        return std::unexpected(system_text("send"));
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  void end_message() override { ::shutdown(fd_.get(), SHUT_WR); }

  bool wait_peer_closed(std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char discard[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd watch{fd_.get(), POLLIN, 0};
      const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      const ssize_t n = ::recv(fd_.get(), discard, sizeof discard, MSG_DONTWAIT);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return true;  // reset: gone too
    }
  }

  std::string peer_user_sid() const override {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return {};
    return unix_user_sid(credentials.uid);
  }

  void set_idle_limit(std::chrono::milliseconds limit) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
  }

 private:
  FileDescriptor fd_;
};

class SocketListener final : public PipeListener {
 public:
  SocketListener(int fd, std::filesystem::path path, ino_t inode) : fd_(fd), path_(std::move(path)), inode_(inode) {}

  // The name goes with the listener, unless another server has taken it since.
  ~SocketListener() override {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.c_str());
  }

  std::expected<std::unique_ptr<PipeConnection>, std::string> accept(std::chrono::milliseconds idle_limit) override {
    for (;;) {
      const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        auto connection = std::make_unique<SocketConnection>(fd);
        connection->set_idle_limit(idle_limit);
        return connection;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return std::unexpected(system_text("accept"));
    }
  }

  void close() override { ::shutdown(fd_.get(), SHUT_RDWR); }

 private:
  FileDescriptor fd_;
  std::filesystem::path path_;
  ino_t inode_;
};

class SocketPipes final : public LocalPipes {
 public:
  std::expected<std::unique_ptr<PipeConnection>, PipeOpenError> open(std::string_view name) override {
    auto path = endpoint_path(name);
    if (!path) return std::unexpected(PipeOpenError::absent);
    sockaddr_un address;
    if (!socket_address(*path, address)) return std::unexpected(PipeOpenError::failed);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return std::unexpected(PipeOpenError::failed);
    // Without waiting, a full backlog answers EAGAIN: the server is busy.
    switch (connect_socket(fd.get(), address)) {
      case 0: break;
      case EAGAIN: return std::unexpected(PipeOpenError::busy);
      case ENOENT:
      case ECONNREFUSED: return std::unexpected(PipeOpenError::absent);
      default: return std::unexpected(PipeOpenError::failed);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(PipeOpenError::failed);
    return std::make_unique<SocketConnection>(fd.release());
  }

  std::expected<std::unique_ptr<PipeListener>, PipeCreateFailure> create(std::string_view name) override {
    auto path = endpoint_path(name);
    if (!path) return std::unexpected(path.error());
    const auto temporary = path->parent_path() / (path->filename().string() + "." + std::to_string(::getpid()) + ".new");
    sockaddr_un address;
    sockaddr_un temporary_address;
    if (!socket_address(*path, address) || !socket_address(temporary, temporary_address))
      return std::unexpected(PipeCreateFailure{PipeCreateError::failed, "socket path too long"});
    if (auto taken = probe(address)) return std::unexpected(*taken);

    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return failure("socket");
    ::unlink(temporary.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&temporary_address), sizeof temporary_address) != 0)
      return failure("bind");
    // Private before it carries the name; a stale socket of an ended agent is replaced.
    struct stat info {};
    if (::chmod(temporary.c_str(), 0600) != 0 || ::lstat(temporary.c_str(), &info) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0 || ::rename(temporary.c_str(), path->c_str()) != 0) {
      auto failed = failure("listen");
      ::unlink(temporary.c_str());
      return failed;
    }
    return std::make_unique<SocketListener>(fd.release(), *path, info.st_ino);
  }

  std::uint32_t session_id() override { return 0; }  // the runtime folder already belongs to one user
  std::string process_user_sid() override { return platform::process_user_sid(); }
  std::string system_user_sid() override { return unix_user_sid(0); }

 private:
  static std::unexpected<PipeCreateFailure> failure(const char* call) {
    return std::unexpected(PipeCreateFailure{PipeCreateError::failed, system_text(call)});
  }

  // A live server answers a connect (or is busy); a refused connect is a stale file.
  static std::optional<PipeCreateFailure> probe(const sockaddr_un& address) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return PipeCreateFailure{PipeCreateError::failed, system_text("socket")};
    const int error = connect_socket(fd.get(), address);
    if (error == 0 || error == EAGAIN) return PipeCreateFailure{PipeCreateError::taken, "a server holds the name"};
    return std::nullopt;
  }
};

}  // namespace

LocalPipes& system_local_pipes() {
  static SocketPipes pipes;
  return pipes;
}

std::string process_user_sid() { return unix_user_sid(::geteuid()); }

}  // namespace wendloft::platform
