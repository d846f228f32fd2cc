// Folders made with mode 0700; files opened close-on-exec and set to 0700.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/private_files.hpp"

namespace wendloft::platform {
namespace {

std::string error_text(int code) { return std::strerror(code); }

class DescriptorFile final : public OutputFile {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}
  ~DescriptorFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::expected<void, std::string> write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return std::unexpected(error_text(errno));
      if (written == 0) return std::unexpected(std::string("no bytes written"));
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  std::expected<void, std::string> close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd < 0 || ::close(fd) == 0) return {};
    return std::unexpected(error_text(errno));
  }

 private:
  int fd_;
};

}  // namespace

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    if (part.empty()) continue;
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return std::unexpected(error_text(errno));
    // Something stands there already: it must be a folder (or a link to one).
    struct stat info {};
    if (::stat(prefix.c_str(), &info) != 0) return std::unexpected(error_text(errno));
    if (!S_ISDIR(info.st_mode)) return std::unexpected(error_text(EEXIST));
  }
  return {};
}

std::expected<std::unique_ptr<OutputFile>, std::string> create_private_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0) return std::unexpected(error_text(errno));
  // A file left from before keeps its old mode through O_CREAT; set it again.
  if (::fchmod(fd, 0700) != 0) {
    const int code = errno;
    ::close(fd);
    return std::unexpected(error_text(code));
  }
  return std::make_unique<DescriptorFile>(fd);
}

}  // namespace wendloft::platform
