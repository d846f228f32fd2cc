#include "update/update_pass.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/http/request.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/update/manifest.hpp"
#include "core/update/version.hpp"
#include "core/version.hpp"
#include "update/installer_download.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// The installer already in place counts when its size and digest match; the
// size is compared first, so a file of any other size is never read.
bool installer_matches(const fs::path& path, const Manifest& manifest) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != manifest.bytes || error) return false;
  const auto measured = sha256_of_file(path);
  return measured && measured->bytes == manifest.bytes &&
         equals_ascii_case_insensitive(digest_hex(measured->digest), manifest.sha256);
}

class Pass {
 public:
  Pass(const UpdateEndpoints& endpoints, const UpdateServices& services, const fs::path& data_folder)
      : endpoints_(endpoints), services_(services), data_folder_(data_folder), updates_(data_folder / "updates") {}

  void run() {
    std::string body;
    const auto status = winhttp_request(*services_.http, "GET", endpoints_.manifest_url, std::nullopt, std::nullopt,
                                        false, collect_body_sink(body));
    if (!status) return log_line("update-failed no-response");
    if (*status == 404) return no_newer_version();
    if (!is_success(*status)) return log_line_owned(fmt::format("update-failed status={}", *status));
    const auto manifest = read_manifest(body);
    if (!manifest) return log_line("update-failed bad-feed");
    if (!manifest_verified(*manifest, endpoints_.public_key)) return log_line("update-failed bad-signature");
    if (compare_versions(parse_version(manifest->version), parse_version(APP_VERSION)) <= 0)
      return no_newer_version();
    if (services_.network_cost->is_metered_connection() && !services_.metered_downloads())
      return log_line_owned(fmt::format("update-deferred version={} metered=1", manifest->version));
    if (auto failure = install(*manifest); failure)
      log_line_owned(fmt::format("update-failed version={} {}", manifest->version, *failure));
  }

 private:
  void no_newer_version() {
    remove_stale_installers(updates_, std::nullopt);
    log_line("update-current");
  }

  // Steps after the metered test; the reason when the pass fails.
  std::optional<std::string> install(const Manifest& manifest) {
    if (auto made = platform::create_private_folder(updates_); !made) return "mkdir " + made.error();
    const fs::path installer = updates_ / platform::path_from_utf8(manifest.file);
    if (!installer_matches(installer, manifest)) {
      if (auto failure = download(manifest, installer); failure) return failure;
    }
    remove_stale_installers(updates_, manifest.file);
    if (services_.quitting()) return std::nullopt;
    log_line_owned("update-installing version=" + manifest.version);
    const std::vector<std::string> argv{platform::path_to_utf8(installer), "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-",
                                        "/LOG=" + platform::path_to_utf8(data_folder_ / "update-install.log")};
    if (auto started = services_.launch(argv); !started) return "launch " + started.error();
    return std::nullopt;
  }

  // Fetches the installer into its partial file and moves it into place once
  // its size and digest match; no partial file stays after a failure.
  std::optional<std::string> download(const Manifest& manifest, const fs::path& installer) {
    const fs::path partial = updates_ / platform::path_from_utf8(manifest.file + ".part");
    auto file = services_.create_file(partial);
    if (!file) return "create " + file.error();
    DownloadContext context(manifest.bytes, std::move(*file));
    const auto status =
        winhttp_request(*services_.http, "GET", endpoints_.base_url + manifest.file, std::nullopt, std::nullopt, true,
                        [&context](std::string_view chunk) { return installer_download_sink(context, chunk); });
    context.close();
    std::error_code ignored;
    const bool good = status && is_success(*status) && !context.failed() && context.received() == manifest.bytes &&
                      equals_ascii_case_insensitive(context.digest(), manifest.sha256);
    if (!good) {
      fs::remove(partial, ignored);
      const std::string outcome = status ? fmt::format("Ok({})", *status) : std::string("Err(())");
      return fmt::format("download status={} bytes={}", outcome, context.received());
    }
    if (auto renamed = platform::replace_file(partial, installer); !renamed) {
      fs::remove(partial, ignored);
      return "rename " + renamed.error();
    }
    return std::nullopt;
  }

  const UpdateEndpoints& endpoints_;
  const UpdateServices& services_;
  const fs::path data_folder_;
  const fs::path updates_;
};

}  // namespace

void run_update_pass(const UpdateEndpoints& endpoints, const UpdateServices& services, const fs::path& data_folder) {
  Pass(endpoints, services, data_folder).run();
}

}  // namespace wendloft
