// The sign-in text routines: the callback's query, escaping and the server address rule.
#include "core/http/url.hpp"
#include "core/signin/text_routines.hpp"
#include "core/text/unicode.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

bool is_unreserved_or_escape(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '%';
}

WENDLOFT_FUZZ_TARGET(signin_text) {
  for (const char* name : {"code", "state", "error"}) {
    const auto value = query_param(input, name);
    fuzz::require(!value || unicode::is_valid_utf8(*value), "a query value is UTF-8");
  }
  const std::string encoded = percent_encode(input);
  for (const char c : encoded) fuzz::require(is_unreserved_or_escape(c), "percent_encode leaves only safe bytes");
  const auto base = normalize_server_url(input);
  if (!base) return;
  fuzz::require(is_allowed_url(*base), "a normalised server address passes the URL policy");
  fuzz::require(normalize_server_url(*base) == base, "a normalised server address stays as it is");
}

}  // namespace
}  // namespace wendloft
