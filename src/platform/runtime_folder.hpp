#pragma once
// The per-user folder for what lives only while the user's session runs: the
// agent's lock files and its local socket.
#include <expected>
#include <filesystem>
#include <string>

namespace wendloft::platform {

// $XDG_RUNTIME_DIR, else "wendloft-{uid}" in the temporary folder (made with
// mode 0700 when missing); on Windows "Wendloft" in the user's temporary folder,
// made for the user alone. Fails with a reason when the folder is missing, not a
// directory, owned by another user or open to others.
std::expected<std::filesystem::path, std::string> runtime_folder();

}  // namespace wendloft::platform
