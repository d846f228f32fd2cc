#pragma once
// The one error type of the JSON layer: a readable description.
#include <string>

namespace wendloft::json {

struct Error {
  std::string message;
};

}  // namespace wendloft::json
