#include "platform/linux/tray_control_fifo.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime_folder.hpp"

namespace wendloft::platform::linux_tray {

namespace {

constexpr std::size_t LINE_LIMIT = 256;  // a longer line is nothing the tray knows

bool is_ours(const struct stat& info) {
  return S_ISFIFO(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0600;
}

}  // namespace

ControlFifo::ControlFifo(int fd, MessageWindow& window, const TrayMessages& messages)
    : fd_(fd), window_(window), messages_(messages) {
  source_ = g_unix_fd_add(fd_, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&ControlFifo::on_readable), this);
}

ControlFifo::~ControlFifo() {
  if (source_ != 0) g_source_remove(source_);
  ::close(fd_);
}

int ControlFifo::on_readable(int, unsigned, void* data) {
  static_cast<ControlFifo*>(data)->read_lines();
  return G_SOURCE_CONTINUE;
}

void ControlFifo::read_lines() {
  char buffer[1024];
  ssize_t count = 0;
  while ((count = ::read(fd_, buffer, sizeof buffer)) > 0) {
    for (const char byte : std::string_view(buffer, static_cast<std::size_t>(count))) {
      if (byte != '\n') {
        if (pending_.size() <= LINE_LIMIT) pending_.push_back(byte);
        continue;
      }
      if (auto message = tray_control_message(pending_, messages_)) window_.post(*message);
      pending_.clear();
    }
  }
}

std::unique_ptr<ControlFifo> open_control_fifo(MessageWindow& window, const TrayMessages& messages,
                                               std::uint32_t session, const std::function<void(std::string)>& log) {
  auto folder = runtime_folder();
  if (!folder) {
    log("tray-control-unavailable reason=" + folder.error());
    return nullptr;
  }
  const std::filesystem::path path = *folder / ("wendloft-tray-" + std::to_string(session));
  if (::mkfifo(path.c_str(), 0600) == 0) {
    ::chmod(path.c_str(), 0600);  // whatever the umask took away
  } else if (errno != EEXIST) {
    log(std::string("tray-control-unavailable reason=mkfifo: ") + std::strerror(errno));
    return nullptr;
  }
  // Read and write, so that the FIFO never reads as ended between writers.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !is_ours(info)) {
    if (fd >= 0) ::close(fd);
    log("tray-control-unavailable reason=not-a-private-fifo");
    return nullptr;
  }
  return std::make_unique<ControlFifo>(fd, window, messages);
}

}  // namespace wendloft::platform::linux_tray
