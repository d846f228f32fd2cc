#pragma once
// Streaming an installer to its partial file, and the clean-up of installers a
// pass no longer needs.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/modelsync/download_sink.hpp"

namespace wendloft {

// An installer streams through the same sink as a model: counted against the
// manifest's byte count, written to the partial file and hashed on the way.
using DownloadContext = DownloadSink;

// One chunk of the installer; false stops the transfer (past the limit, or the
// file did not take it), and the chunk is then not written.
bool installer_download_sink(DownloadContext& context, std::string_view chunk);

// Deletes every entry of `folder` named "WendloftSetup-..." (case-sensitive)
// except `keep`; nothing is kept when `keep` is absent. Failures are ignored.
void remove_stale_installers(const std::filesystem::path& folder, std::optional<std::string_view> keep);

}  // namespace wendloft
