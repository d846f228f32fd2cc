#pragma once
// Starting other programs without waiting for them (CreateProcessW with its
// handles closed at once).
#include <expected>
#include <string>
#include <vector>

namespace wendloft::platform {

// Starts argv[0] (searched on PATH when it names no folder; on Windows only in
// PATH's absolute folders, and ".exe" may be left off) with exactly these arguments,
// never through a shell, and returns without waiting. The child gets this
// process's environment and folder and only its standard descriptors. It is
// reaped when it ends, so none is left as a zombie. On failure the system's
// error text is returned.
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv);

}  // namespace wendloft::platform
