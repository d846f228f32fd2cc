#include "core/text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace wendloft::unicode {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value at `offset`, advancing it; invalid sequences give U+FFFD.
char32_t next_code_point(std::string_view utf8, std::size_t& offset) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  auto index = static_cast<std::int32_t>(offset);
  UChar32 c = 0;
  U8_NEXT(bytes, index, length, c);
  offset = static_cast<std::size_t>(index);
  return c < 0 ? kReplacement : static_cast<char32_t>(c);
}
}  // namespace

DecodedScalar decode_at(std::string_view utf8, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  auto index = static_cast<std::int32_t>(offset);
  UChar32 c = 0;
  U8_NEXT(bytes, index, length, c);
  const auto used = static_cast<std::size_t>(index) - offset;
  if (c < 0) return {kReplacement, used, false};
  return {static_cast<char32_t>(c), used, true};
}

void append_utf8(std::string& out, char32_t code_point) {
  std::uint8_t buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(code_point), error);
  if (error) {
    append_utf8(out, kReplacement);
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::vector<char32_t> code_points(std::string_view utf8) {
  std::vector<char32_t> result;
  result.reserve(utf8.size());
  for (std::size_t offset = 0; offset < utf8.size();) result.push_back(next_code_point(utf8, offset));
  return result;
}

std::size_t scalar_count(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < utf8.size(); ++count) next_code_point(utf8, offset);
  return count;
}

std::string to_lower(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  std::string result;
  text.toUTF8String(result);
  return result;
}

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)); }

bool is_letter(char32_t code_point) { return u_isalpha(static_cast<UChar32>(code_point)); }

bool is_alphanumeric(char32_t code_point) {
  const auto category = U_GET_GC_MASK(static_cast<UChar32>(code_point));
  return (category & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(utf8, next))) break;
    begin = next;
  }
  std::size_t end = utf8.size();
  while (end > begin) {
    // Step back to the start of the last scalar value.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    const char32_t c = next_code_point(utf8, probe);
    if (probe != end || !is_white_space(c)) break;
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string result;
  result.reserve(utf16.size());
  const auto length = static_cast<std::int32_t>(utf16.size());
  for (std::int32_t index = 0; index < length;) {
    UChar32 c = 0;
    U16_NEXT(utf16.data(), index, length, c);
    append_utf8(result, U_IS_SURROGATE(c) ? kReplacement : static_cast<char32_t>(c));
  }
  return result;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string result;
  result.reserve(utf8.size());
  for (std::size_t offset = 0; offset < utf8.size();) {
    const char32_t c = next_code_point(utf8, offset);
    if (c <= 0xFFFF) {
      result.push_back(static_cast<char16_t>(c));
    } else {
      result.push_back(static_cast<char16_t>(U16_LEAD(c)));
      result.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return result;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto scalar = decode_at(text, offset);
    if (!scalar.valid) return false;
    offset += scalar.length;
  }
  return true;
}

bool must_escape(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) || code_point == 0x2028 ||
         code_point == 0x2029;
}

}  // namespace wendloft::unicode
