#include "core/modelsync/download_sink.hpp"

namespace wendloft {

DownloadSink::DownloadSink(std::uint64_t limit, std::unique_ptr<platform::WritableFile> file)
    : limit_(limit), file_(std::move(file)) {}

bool DownloadSink::accept(std::string_view chunk) {
  received_ += chunk.size();
  if (received_ > limit_ || !file_->write(chunk)) {
    failed_ = true;
    return false;
  }
  sha256_.update(chunk);
  return true;
}

void DownloadSink::close() {
  if (!file_->close()) failed_ = true;
}

std::string DownloadSink::digest() { return digest_hex(sha256_.finish()); }

}  // namespace wendloft
