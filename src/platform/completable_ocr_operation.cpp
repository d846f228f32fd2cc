#include "platform/completable_ocr_operation.hpp"

namespace wendloft::platform {

bool CompletableOcrOperation::completed() {
  const std::lock_guard guard(lock_);
  return done_;
}

void CompletableOcrOperation::on_completed(std::function<void()> handler) {
  std::unique_lock guard(lock_);
  if (!done_) {
    handler_ = std::move(handler);
    return;
  }
  guard.unlock();
  handler();
}

std::expected<std::vector<OcrResultLine>, OcrError> CompletableOcrOperation::result() {
  const std::lock_guard guard(lock_);
  if (!done_) return std::unexpected(OcrError{static_cast<std::int32_t>(0x8000000Eu), "the recognition has not completed"});
  return result_;
}

void CompletableOcrOperation::complete(std::expected<std::vector<OcrResultLine>, OcrError> result) {
  std::function<void()> handler;
  {
    const std::lock_guard guard(lock_);
    result_ = std::move(result);
    done_ = true;
    handler = std::move(handler_);
  }
  if (handler) handler();
}

}  // namespace wendloft::platform
