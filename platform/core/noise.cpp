#include "platform/core/noise.h"

#include <array>
#include <cmath>

#include "platform/core/random.h"

namespace solvane {

namespace {

// A fixed shuffle of 0..255, repeated so corner lookups need no wrap-around.
const std::array<int, 512>& Permutation() {
  static const std::array<int, 512> table = [] {
    std::array<int, 512> p{};
    for (int i = 0; i < 256; ++i) p[i] = i;
    RandomEngine engine(0x50E41A9EULL);
    for (int i = 255; i > 0; --i) {
      const int j = static_cast<int>(engine.Below(static_cast<uint64_t>(i) + 1));
      const int t = p[i];
      p[i] = p[j];
      p[j] = t;
    }
    for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
    return p;
  }();
  return table;
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Lerp(double a, double b, double t) { return a + t * (b - a); }

// Eight gradient directions: the diagonals and the axes.
double Gradient(int hash, double x, double y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

// Lattice cell index in 0..255 and the offset within the cell; safe for any
// finite input, however large.
void Split(double v, int* cell, double* offset) {
  const double f = std::floor(v);
  *offset = v - f;
  *cell = static_cast<int>(f - 256.0 * std::floor(f / 256.0)) & 255;
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  int xi, yi;
  double xf, yf;
  Split(x, &xi, &xf);
  Split(y, &yi, &yf);
  const auto& p = Permutation();
  const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  const double u = Fade(xf), v = Fade(yf);
  const double n = Lerp(Lerp(Gradient(aa, xf, yf), Gradient(ba, xf - 1, yf), u),
                        Lerp(Gradient(ab, xf, yf - 1), Gradient(bb, xf - 1, yf - 1), u), v);
  // n lies in [-1, 1] for these gradients.
  const double value = 0.5 + 0.5 * n;
  return static_cast<float>(value < 0 ? 0 : (value > 1 ? 1 : value));
}

}  // namespace solvane
