#include "support/fake_sync_host.hpp"

namespace wendloft::test {

ScannerFlags FakeSyncHost::scanner_flags() {
  std::lock_guard lock(flags_mutex);
  return flags;
}

std::filesystem::path FakeSyncHost::installer_model_path(ModelSlot slot) {
  return installer_folder / slot_info(slot).file_name;
}

}  // namespace wendloft::test
