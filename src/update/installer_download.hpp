#pragma once
// Streaming an installer to its partial file: size limit, writes and the
// running SHA-256, and the clean-up of installers a pass no longer needs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/crypto/digest.hpp"
#include "platform/private_files.hpp"

namespace wendloft {

// Owned by the pass and lent to the sink for one download.
struct DownloadContext {
  std::uint64_t total = 0;  // bytes received so far
  std::uint64_t limit = 0;  // the manifest's byte count
  platform::OutputFile* file = nullptr;
  Sha256Stream digest;
  bool failed = false;  // the sink stopped the transfer
};

// Counts the chunk; past the limit, or when the file does not take it, marks
// the download failed and stops the transfer (the chunk is not written).
bool installer_download_sink(DownloadContext& context, std::string_view chunk);

// Deletes every entry of `folder` named "WendloftSetup-..." (case-sensitive)
// except `keep`; nothing is kept when `keep` is absent. Failures are ignored.
void remove_stale_installers(const std::filesystem::path& folder, std::optional<std::string_view> keep);

}  // namespace wendloft
