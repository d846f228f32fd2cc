// The URL policy and the one URL parse that requests use.
#include "core/http/url.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(url_policy) {
  (void)parse_port(input);
  (void)is_local_or_private_host(input);
  const auto target = split_url(input);
  const bool allowed = is_allowed_url(input);
  fuzz::require(!allowed || target.has_value(), "an allowed URL splits");
  if (!target) return;
  fuzz::require(!target->host.empty(), "a split URL names a host");
  fuzz::require(target->path.starts_with('/'), "a split URL's path starts with '/'");
  fuzz::require(!allowed || target->secure || is_local_or_private_host(target->host),
                "plain http only to local and private hosts");
}

}  // namespace
}  // namespace wendloft
