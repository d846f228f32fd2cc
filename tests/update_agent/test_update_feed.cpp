// The update test agent's feed: the test port's "/updates/" on 127.0.0.1, the
// public half of this build's test key, and a short first wait. It takes the
// place of the program's own feed (src/update/builtin_update_feed.cpp).
#include <string>

#include "core/crypto/hex.hpp"
#include "test_update_key.hpp"
#include "update/update_pass.hpp"
#include "update/update_thread.hpp"

namespace wendloft {

UpdateEndpoints builtin_update_endpoints() {
  const std::string base = TEST_UPDATE_BASE_URL;
  return UpdateEndpoints{base + "windows.json", base, *decode_hex<32>(TEST_UPDATE_PUBLIC_KEY)};
}

std::chrono::seconds builtin_update_first_delay() { return std::chrono::seconds(TEST_UPDATE_FIRST_DELAY_SECONDS); }

}  // namespace wendloft
