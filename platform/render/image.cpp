/*
 * Decodes image files with stb_image and copies the pixels into vectors, so the library's own
 * buffer is freed before returning. A file that cannot be decoded is logged with the library's
 * reason, and the caller gets an ImageData without pixels or false.
 */
#include "platform/render/image.h"

// The implementation is private to this file so that other modules may carry their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/core/log.h"

namespace solvane {

ImageData LoadImageFile(const std::string& path, int channels) {
  ImageData image;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, channels);
  if (!data) {
    Log::Error("Cannot read image '{}': {}", path, stbi_failure_reason());
    return image;
  }
  image.width = w;
  image.height = h;
  // n is the channel count in the file, even when another was asked for; 0 asks for no conversion,
  // so only then does n describe the data.
  image.channels = channels ? channels : n;
  image.pixels.assign(data, data + size_t(w) * size_t(h) * size_t(image.channels));
  stbi_image_free(data);
  return image;
}

bool LoadGreyLevels(const std::string& path, int& width, int& height, std::vector<float>& levels) {
  int n = 0;
  stbi_us* data = stbi_load_16(path.c_str(), &width, &height, &n, 1);
  if (!data) {
    Log::Error("Cannot read height map '{}': {}", path, stbi_failure_reason());
    return false;
  }
  levels.resize(size_t(width) * size_t(height));
  // Maps 0..65535 to 0..1; stb_image widens 8-bit files first, so their 255 also becomes 1.
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = float(data[i]) / 65535.0f;
  stbi_image_free(data);
  return true;
}

}  // namespace solvane
