#pragma once
// The request header lines the program sends, in their order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft {

// "Accept: application/json"; "Content-Type: application/json" only with a body;
// "Authorization: Bearer {token}" only with a token. Nothing when the token holds
// a control character (CR and LF included), so no header can be forged.
std::optional<std::vector<std::string>> request_headers(bool has_body, std::optional<std::string_view> token);

// True when the text can stand in a header value: no byte below 0x20 and no DEL.
bool is_safe_header_value(std::string_view value);

}  // namespace wendloft
