#pragma once
// The system's wording of an HRESULT, for the backends built on COM, DXGI and
// the Windows Runtime.
#include <windows.h>

#include <string>

namespace wendloft::platform::win32 {

// The system's message followed by the code in hex: "Not implemented (0x80004001)";
// a code the system has no message for reads "unknown error (0x…)".
std::string hresult_text(HRESULT result);

}  // namespace wendloft::platform::win32
