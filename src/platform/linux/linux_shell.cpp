// The desktop's opener on Linux: xdg-open.
#include "platform/shell.hpp"

#include "platform/process_spawn.hpp"

namespace wendloft::platform {

namespace {
class XdgOpener final : public ShellOpener {
 public:
  void open(const std::string& target) override { (void)spawn_detached({"xdg-open", target}); }
};
}  // namespace

std::unique_ptr<ShellOpener> open_shell_opener() { return std::make_unique<XdgOpener>(); }

}  // namespace wendloft::platform
