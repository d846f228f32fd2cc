#pragma once
// Whether the tests run under Wine, for the few figures Wine does not keep.
#include <windows.h>

namespace wendloft::test {

inline bool under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace wendloft::test
