#include "update/installer_download.hpp"
#include "platform/utf8_path.hpp"

#include <string>
#include <system_error>

namespace wendloft {

bool installer_download_sink(DownloadContext& context, std::string_view chunk) { return context.accept(chunk); }

void remove_stale_installers(const std::filesystem::path& folder, std::optional<std::string_view> keep) {
  constexpr std::string_view kPrefix = "WendloftSetup-";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (auto it = std::filesystem::begin(entries); it != std::filesystem::end(entries); it.increment(error)) {
    if (error) return;
    const std::string name = platform::path_to_utf8(it->path().filename());
    if ((keep && name == *keep) || !name.starts_with(kPrefix)) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace wendloft
