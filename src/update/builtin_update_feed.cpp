// The update feed, its key and the first wait as this program was built. Alone
// in its file so that a test program can link a feed of its own in this one's
// place (an archive member whose symbols are all defined already is left out).
#include "core/update/update_endpoints.hpp"
#include "update/update_pass.hpp"
#include "update/update_thread.hpp"

namespace wendloft {

UpdateEndpoints builtin_update_endpoints() {
  return UpdateEndpoints{std::string(UPDATE_MANIFEST_URL), std::string(UPDATE_BASE_URL), UPDATE_PUBLIC_KEY};
}

std::chrono::seconds builtin_update_first_delay() { return UPDATE_FIRST_DELAY; }

}  // namespace wendloft
