#pragma once
// A recognition that some thread completes later: keeps its result and runs the
// completion handler once, whichever comes first.
#include <mutex>

#include "platform/ocr_engine.hpp"

namespace wendloft::platform {

class CompletableOcrOperation : public OcrOperation {
 public:
  bool completed() override;
  void on_completed(std::function<void()> handler) override;
  std::expected<std::vector<OcrResultLine>, OcrError> result() override;

  // Stores the result and runs the handler registered so far.
  void complete(std::expected<std::vector<OcrResultLine>, OcrError> result);

 private:
  std::mutex lock_;
  bool done_ = false;
  std::function<void()> handler_;
  std::expected<std::vector<OcrResultLine>, OcrError> result_;
};

}  // namespace wendloft::platform
