#pragma once
// Shared libraries loaded at run time.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace wendloft::platform {

class DynamicLibrary {
 public:
  virtual ~DynamicLibrary() = default;
  // The address of an exported symbol, or nullptr.
  virtual void* symbol(const char* name) const = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // A path with a folder loads that file; a bare file name goes through the
  // system's library search. On failure, the system's error text.
  virtual std::expected<std::unique_ptr<DynamicLibrary>, std::string> open(const std::filesystem::path& path) = 0;
};

// The system's loader.
LibraryLoader& library_loader();

}  // namespace wendloft::platform
