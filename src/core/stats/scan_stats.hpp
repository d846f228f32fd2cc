#pragma once
// The scanner's status record: counters and times only grow, texts say what it last saw.
#include <cstdint>
#include <optional>
#include <string>

namespace wendloft {

struct ScanStats {
  std::string model = "not loaded yet";
  std::string ocr;
  std::string neutralRule;
  std::string pipeline;
  std::optional<std::string> lastScanAt;
  std::optional<std::string> lastChangeAt;
  std::optional<std::string> lastScored;
  std::uint64_t outputs = 0;
  std::uint64_t healthy = 0;
  std::uint64_t framesAnalyzed = 0;
  std::uint64_t regionsScored = 0;
  std::uint64_t stage2Runs = 0;
  std::uint64_t ocrRuns = 0;
  std::uint64_t ticks = 0;
  std::uint64_t changedTicks = 0;
  double frameMs = 0;
  double marqoMs = 0;
  std::uint64_t marqoLoads = 0;
  double marqoLoadMs = 0;
  double stage2Ms = 0;
  std::uint64_t stage2Loads = 0;
  double stage2LoadMs = 0;
  double ocrMs = 0;
  std::uint64_t windowPasses = 0;
  std::uint64_t cueMarqo = 0;
  std::uint64_t cueSkin = 0;
  std::uint64_t cueWindow = 0;
  std::uint64_t cueAlways = 0;
  std::uint64_t cueVision = 0;
  std::uint64_t overruled = 0;
  std::uint64_t standIns = 0;
  std::uint64_t closerSkipped = 0;
  std::uint64_t seenHits = 0;
};

}  // namespace wendloft
