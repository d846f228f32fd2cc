#pragma once
// The registry's status codes as the registry services' errors: one table for
// the machine's and the user's registry.
#include <windows.h>

#include "platform/registry.hpp"

namespace wendloft::platform::win32 {

inline RegistryError registry_error(LSTATUS status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return RegistryError::not_found;
    case ERROR_UNSUPPORTED_TYPE:
      return RegistryError::wrong_type;
    case ERROR_MORE_DATA:
      return RegistryError::more_data;
    default:
      return RegistryError::failed;
  }
}

}  // namespace wendloft::platform::win32
