#pragma once
// Access for the current user alone: a protected DACL that grants full control
// to the user and the system account, inherited by what a folder holds.
#include <windows.h>

#include <expected>
#include <memory>
#include <string>

namespace wendloft::platform::win32 {

class OwnerOnlyAccess {
 public:
  // Attributes for CreateFileW and CreateDirectoryW; not inheritable by children.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  PACL dacl() const;

  // Replaces the DACL of the file or folder at `path`.
  std::expected<void, std::string> apply(const wchar_t* path) const;

 private:
  friend std::expected<OwnerOnlyAccess, std::string> owner_only_access();
  struct FreeLocal {
    void operator()(void* memory) const { ::LocalFree(memory); }
  };
  std::unique_ptr<void, FreeLocal> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

// The descriptor for the user this process runs as.
std::expected<OwnerOnlyAccess, std::string> owner_only_access();

}  // namespace wendloft::platform::win32
