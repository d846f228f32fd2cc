#pragma once
// Small text routines of the sign-in flows: the callback's query, query escaping
// and the self-hosted server address rule.
#include <optional>
#include <string>
#include <string_view>

namespace wendloft {

// The decoded value of the first query parameter `name` of `address` ("+" is a
// space, "%XX" a byte); absent without "?", without such a parameter, or when
// the decoded bytes are not UTF-8. "#" has no special meaning.
std::optional<std::string> query_param(std::string_view address, std::string_view name);

// Every byte outside A-Z a-z 0-9 "-" "." "_" "~" as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text);

// What a user typed as a server address, as the base URL: trimmed, https when
// no scheme is given, trailing '/' removed; absent when it holds white space, has
// another scheme, is empty, or the URL policy refuses it.
std::optional<std::string> normalize_server_url(std::string_view input);

}  // namespace wendloft
