#pragma once
// ImageData files for textures and height maps (PNG, JPEG, BMP, TGA...).

#include <cstdint>
#include <string>
#include <vector>

namespace solvane {

struct ImageData {
  int width = 0;
  int height = 0;
  int channels = 0;             // as stored in `pixels`
  std::vector<uint8_t> pixels;  // rows top to bottom
  bool empty() const { return pixels.empty(); }
};

// Nothing (with an error line) when the file cannot be read. `channels` 0 keeps the file's.
ImageData LoadImageFile(const std::string& path, int channels = 0);
// Grey levels 0..1 of a height map, 16-bit files at full precision.
bool LoadGreyLevels(const std::string& path, int& width, int& height, std::vector<float>& levels);

}  // namespace solvane
