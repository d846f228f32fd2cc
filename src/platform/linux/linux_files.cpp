#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace wendloft::platform {

namespace {

std::string error_text(int code) { return std::strerror(code); }

// False with errno set when a write fails or takes no byte (ENOSPC then).
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

constexpr mode_t OWNER_ONLY_FILE = 0600;
constexpr mode_t OWNER_ONLY_FOLDER = 0700;
constexpr mode_t OWNER_ONLY_PROGRAM = 0700;

// The umask may have taken bits away, never added any, and a file from before
// keeps its old mode; set exactly the owner's.
bool make_owner_only(int fd, mode_t mode = OWNER_ONLY_FILE) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return (info.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::expected<void, std::string> write(std::string_view bytes) override {
    if (fd_ < 0) return std::unexpected(error_text(EBADF));
    if (!write_all(fd_, bytes)) return std::unexpected(error_text(errno));
    return {};
  }

  std::expected<void, std::string> close() override {
    if (fd_ < 0) return std::unexpected(error_text(EBADF));
    const int fd = fd_;
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0;
    const int sync_error = errno;
    if (::close(fd) != 0 && synced) return std::unexpected(error_text(errno));
    if (!synced) return std::unexpected(error_text(sync_error));
    return {};
  }

 private:
  int fd_;
};

}  // namespace

std::expected<std::unique_ptr<WritableFile>, std::string> create_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(error_text(errno));
  return std::make_unique<PosixWritableFile>(fd);
}

std::expected<std::unique_ptr<WritableFile>, std::string> create_program_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OWNER_ONLY_PROGRAM);
  if (fd < 0) return std::unexpected(error_text(errno));
  if (!make_owner_only(fd, OWNER_ONLY_PROGRAM)) {
    const int code = errno;
    ::close(fd);
    return std::unexpected(error_text(code));
  }
  return std::make_unique<PosixWritableFile>(fd);
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(error_text(errno));
  sync_folder(to.parent_path());
  return {};
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       const std::filesystem::path& temporary,
                                                       std::string_view bytes) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OWNER_ONLY_FILE);
  if (fd < 0) return std::unexpected(error_text(errno));
  if (!make_owner_only(fd) || !write_all(fd, bytes) || ::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(error_text(code));
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(error_text(code));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(error_text(code));
  }
  sync_folder(target.parent_path());
  return {};
}

std::expected<void, std::string> append_to_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, OWNER_ONLY_FILE);
  if (fd < 0) return std::unexpected(error_text(errno));
  const bool written = make_owner_only(fd) && write_all(fd, bytes);
  const int code = errno;
  ::close(fd);
  if (!written) return std::unexpected(error_text(code));
  return {};
}

std::expected<void, std::string> create_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return std::unexpected(error.message());
  if (::mkdir(folder.c_str(), OWNER_ONLY_FOLDER) == 0) return {};
  if (errno != EEXIST) return std::unexpected(error_text(errno));
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::unexpected(error_text(errno));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(error_text(EEXIST));
  return {};
}

std::expected<void, std::string> make_folder_private(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::unexpected(error_text(errno));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::string("not a folder"));
  if ((info.st_mode & 077) == 0) return {};
  if (::chmod(folder.c_str(), info.st_mode & 07700) != 0) return std::unexpected(error_text(errno));
  return {};
}

}  // namespace wendloft::platform
