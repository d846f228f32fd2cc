#pragma once
// The model check: per slot, ask the server what it offers, compare with what
// the agent has, download what is new into "models", verify size and SHA-256,
// record it, then clear out files no record names.
#include <filesystem>
#include <optional>
#include <string>

#include "core/api/api_client.hpp"
#include "core/sync/sync_host.hpp"

namespace wendloft {

// The data folder's "models".
std::filesystem::path models_folder();

// Lower-case hex SHA-256 of a file read in 1 MiB blocks; none when it cannot be read.
std::optional<std::string> file_sha256(const std::filesystem::path& path);

// One whole check; a check already running makes this one log
// "models-check-skipped already-running" and return.
void sync_models(SyncHost& host, const ApiSession& session);

// A check on the signed-in session; nothing when signed out.
void check_models_now(SyncHost& host);

}  // namespace wendloft
