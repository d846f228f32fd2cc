// wendloft-update-pass --base URL --key HEX: one pass of the update thread with
// the feed at URL + "windows.json", installers at URL + file name and that
// Ed25519 public key; data folder, state and log as the agent finds them. The
// real metered test and launcher; the agent never quits here.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/crypto/hex.hpp"
#include "core/files/data_folder.hpp"
#include "core/http/request.hpp"
#include "core/http/url.hpp"
#include "core/state/state.hpp"
#include "update/update_pass.hpp"
#include "platform/environment.hpp"

namespace {

int usage() {
  std::fputs("usage: wendloft-update-pass --base URL --key HEX\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendloft;
  std::optional<std::string> base;
  std::optional<Ed25519PublicKey> key;
  const std::vector<std::string> args = wendloft::platform::program_arguments(argc, argv);
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string_view option = args[i];
    if (i + 1 >= args.size()) return usage();
    const std::string_view value = args[i + 1];
    if (option == "--base" && !base) {
      base = std::string(value);
    } else if (option == "--key" && !key) {
      key = decode_hex<32>(value);
      if (!key) return usage();
    } else {
      return usage();
    }
  }
  if (!base || !key || !base->ends_with('/') || !is_allowed_url(*base)) return usage();

  auto http = open_http_session();
  if (!http) {
    std::fputs("wendloft-update-pass: no HTTP session\n", stderr);
    return 1;
  }
  auto network_cost = platform::open_network_cost();
  const std::filesystem::path folder = data_folder();
  UpdateServices services;
  services.http = http.get();
  services.network_cost = network_cost.get();
  services.metered_downloads = [&folder] { return load_state(folder / STATE_FILE).developer.metered_downloads; };
  services.quitting = [] { return false; };
  run_update_pass(UpdateEndpoints{*base + "windows.json", *base, *key}, services, folder);
  return 0;
}
