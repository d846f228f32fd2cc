#pragma once
// One pass of the update thread: fetch and verify the signed manifest, compare
// versions, defer on a metered connection, download and check the installer,
// clear old installers and start the new one. Every service comes from the
// caller, so each outcome can be brought about in tests.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/crypto/ed25519.hpp"
#include "platform/http.hpp"
#include "platform/network_cost.hpp"
#include "platform/files.hpp"
#include "platform/process_spawn.hpp"

namespace wendloft {

struct UpdateEndpoints {
  std::string manifest_url;  // the feed
  std::string base_url;      // an installer's address is this + its file name
  Ed25519PublicKey public_key;
};

// The endpoints and key built into the program (builtin_update_feed.cpp).
UpdateEndpoints builtin_update_endpoints();

struct UpdateServices {
  platform::HttpTransport* http = nullptr;
  platform::NetworkCost* network_cost = nullptr;
  // The developer override "meteredDownloads", read under the state lock.
  std::function<bool()> metered_downloads;
  // The agent's quitting flag.
  std::function<bool()> quitting;
  // Opens the partial download for writing.
  std::function<std::expected<std::unique_ptr<platform::WritableFile>, std::string>(const std::filesystem::path&)>
      create_file = platform::create_program_file;
  // Starts argv[0] with the rest as its arguments and does not wait for it.
  std::function<std::expected<void, std::string>(const std::vector<std::string>& argv)> launch =
      platform::spawn_detached;
};

// Runs one pass against the data folder and logs its outcome in one line
// (none when the agent is quitting once the installer is ready).
void run_update_pass(const UpdateEndpoints& endpoints, const UpdateServices& services,
                     const std::filesystem::path& data_folder);

}  // namespace wendloft
