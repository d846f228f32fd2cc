#pragma once
// Unicode helpers shared by the scanner and the sign-in code (backed by ICU).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::unicode {

// Full Unicode lower-casing of UTF-8 text (invalid bytes become U+FFFD).
std::string to_lower(std::string_view utf8);

// Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Letters (general category L*) and numbers (N*).
bool is_letter(char32_t code_point);
bool is_alphanumeric(char32_t code_point);

// Removes Unicode white space at both ends.
std::string_view trim_white_space(std::string_view utf8);

// One scalar value decoded at a byte offset: its value (U+FFFD for an invalid
// sequence), how many bytes it took, and whether those bytes were valid UTF-8.
struct DecodedScalar {
  char32_t code_point;
  std::size_t length;
  bool valid;
};
DecodedScalar decode_at(std::string_view utf8, std::size_t offset);

// The scalar values of UTF-8 text; invalid bytes decode as U+FFFD.
std::vector<char32_t> code_points(std::string_view utf8);

// The number of scalar values (invalid bytes count one each).
std::size_t scalar_count(std::string_view utf8);

// UTF-16 to UTF-8, an unpaired surrogate becoming U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);

// UTF-8 to UTF-16, invalid bytes becoming U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

// Appends one scalar value as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The characters that outside text never carries as they are into a log line or
// a note: C0 controls, DEL, C1 controls (U+0080-U+009F; a terminal may run them
// as commands) and the line and paragraph separators U+2028 and U+2029.
bool must_escape(char32_t code_point);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view text);

}  // namespace wendloft::unicode
