// Instance locks on Linux: flock on a file in the runtime folder, opened
// close-on-exec so that no child process keeps the lock alive.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/instance_lock.hpp"
#include "platform/runtime_folder.hpp"

namespace wendloft::platform {

namespace {

class FlockInstanceLock final : public InstanceLock {
 public:
  explicit FlockInstanceLock(int fd) : fd_(fd) {}
  ~FlockInstanceLock() override { ::close(fd_); }
  FlockInstanceLock(const FlockInstanceLock&) = delete;
  FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

 private:
  int fd_;
};

std::expected<int, std::string> open_lock_file(std::string_view name) {
  auto folder = runtime_folder();
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path path = *folder / std::string(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

std::expected<InstanceLockResult, std::string> take_instance_lock(std::string_view name) {
  auto fd = open_lock_file(name);
  if (!fd) return std::unexpected(fd.error());
  int result = 0;
  while ((result = ::flock(*fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) return InstanceLockResult{InstanceLockOutcome::taken, std::make_unique<FlockInstanceLock>(*fd)};
  const int error = errno;
  ::close(*fd);
  if (error == EWOULDBLOCK) return InstanceLockResult{InstanceLockOutcome::held_elsewhere, nullptr};
  return std::unexpected(std::string("flock: ") + std::strerror(error));
}

}  // namespace wendloft::platform
