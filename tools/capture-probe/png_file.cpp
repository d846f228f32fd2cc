#include "png_file.hpp"

#include <png.h>

#include <cstring>

namespace wendloft::probe {

std::expected<void, std::string> write_png(const std::filesystem::path& path, const CapturedFrame& frame) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = frame.width;
  image.height = frame.height;
  image.format = PNG_FORMAT_BGRA;
  if (png_image_write_to_file(&image, path.c_str(), 0, frame.bytes.data(),
                              static_cast<png_int_32>(frame.width * 4), nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(message);
  }
  return {};
}

}  // namespace wendloft::probe
