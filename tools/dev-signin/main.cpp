// wendloft-dev-signin --server URL: signs this user's agent in to a server of
// one's own without the sign-in pages. Reads a device token (one line) from
// standard input, seals it into "token.bin", and makes URL the server of
// "state.json" with onboarding done; the state's other fields stay.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "core/files/data_folder.hpp"
#include "core/signin/text_routines.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "platform/environment.hpp"

namespace {

int fail(std::string_view message) {
  std::cerr << "wendloft-dev-signin: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendloft;
  const std::vector<std::string> args = wendloft::platform::program_arguments(argc, argv);
  if (args.size() != 3 || args[1] != "--server")
    return fail("usage: wendloft-dev-signin --server URL < token");
  const std::optional<std::string> server = normalize_server_url(args[2]);
  if (!server) return fail("the server address is not one the agent accepts");

  std::string token;
  std::getline(std::cin, token);
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.empty()) return fail("no device token on standard input");

  if (!store_device_token(platform::system_data_protection(), token)) return fail("the token could not be sealed");
  const auto state_path = data_folder() / STATE_FILE;
  State state = load_state(state_path);
  state.server = ServerConfig{ServerMode::selfHosted, *server};
  state.onboarding_complete = true;
  save_state(state);
  if (last_state_save_failed()) return fail("state.json could not be written");
  std::cout << "signed in to " << *server << "\n";
  return 0;
}
