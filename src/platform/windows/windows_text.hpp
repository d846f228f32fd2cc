#pragma once
// Text between the UTF-8 the product speaks and the UTF-16 of the Win32 "W"
// functions, and the system's wording of an error code.
#include <string>
#include <string_view>

namespace wendloft::platform::win32 {

// UTF-8 to UTF-16; invalid bytes become U+FFFD. Embedded zero units are kept.
std::wstring to_wide(std::string_view utf8);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. Embedded zero units are kept.
std::string to_utf8(std::wstring_view wide);

// The system's message for a Win32 error code, followed by the code itself:
// "The system cannot find the file specified. (error 2)".
std::string error_text(unsigned long code);

// error_text of the calling thread's last error (GetLastError).
std::string last_error_text();

}  // namespace wendloft::platform::win32
