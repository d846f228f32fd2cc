#pragma once
// The body sink of a model download: counts, stops past the announced size,
// writes each chunk to the ".part" file and hashes it on the way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/crypto/digest.hpp"
#include "platform/files.hpp"

namespace wendloft {

class DownloadSink {
 public:
  DownloadSink(std::uint64_t limit, std::unique_ptr<platform::WritableFile> file);

  // One chunk of the body; false stops the transfer (too many bytes, or the
  // file would not take them).
  bool accept(std::string_view chunk);
  // Closes the file, flushing it to the disk; a failure counts as a failed write.
  void close();

  std::uint64_t received() const { return received_; }
  bool failed() const { return failed_; }
  // Lower-case hex SHA-256 of every byte written; call once, after close().
  std::string digest();

 private:
  std::uint64_t received_ = 0;
  std::uint64_t limit_;
  std::unique_ptr<platform::WritableFile> file_;
  bool failed_ = false;
  Sha256Stream sha256_;
};

}  // namespace wendloft
