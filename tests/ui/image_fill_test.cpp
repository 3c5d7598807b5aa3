/*
 * Checks the triangles a filled image is cut into against geometry worked out by hand. A table
 * pairs method, origin, direction and amount with the expected area and one point on either side
 * of the cut, and small helpers measure the triangle list and test points against it. Area alone
 * would accept a piece of the right size in the wrong place, so the two points settle where it
 * lies.
 */
#include "platform/ui/image_fill.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace solvane::ui {
namespace {

// Twice the signed area of the triangle that a and b span: positive when b lies counter-clockwise
// of a with y up, zero when they are parallel.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// The sign is dropped per triangle, so winding does not matter, but overlapping triangles count
// twice and show up as too much area. An empty list gives 0.
float Area(const std::vector<FillVertex>& t) {
  float sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3)
    sum += std::fabs(Cross(t[i + 1].position - t[i].position, t[i + 2].position - t[i].position)) * 0.5f;
  return sum;
}

// A point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. Zero passes both tests, so a point on an edge counts as covered; keep the sample points
// clear of the cut.
bool Covers(const std::vector<FillVertex>& t, glm::vec2 p) {
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const float a = Cross(t[i + 1].position - t[i].position, p - t[i].position);
    const float b = Cross(t[i + 2].position - t[i + 1].position, p - t[i + 1].position);
    const float c = Cross(t[i].position - t[i + 2].position, p - t[i + 2].position);
    if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) return true;
  }
  return false;
}

TEST(ImageFill, EachMethodCoversTheFractionOfItsRectangleFromItsOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    glm::vec2 aspect;  // the rectangle's size
    glm::vec2 inside;  // as fractions of the rectangle
    glm::vec2 outside;
    float area;  // fraction of the rectangle
  };
  using M = FillMethod;
  // The radial sweeps end on lines of symmetry, which is why area and amount agree; at other
  // angles a sweep's share of the area can differ from its share of the angle. The last row fills
  // the whole rectangle, so its outside point has to lie beyond it.
  const Case cases[] = {
      {M::Horizontal, 0, true, 0.25f, {4, 2}, {0.1f, 0.5f}, {0.4f, 0.5f}, 0.25f},
      {M::Horizontal, 1, true, 0.25f, {4, 2}, {0.9f, 0.5f}, {0.6f, 0.5f}, 0.25f},
      {M::Vertical, 0, true, 0.5f, {4, 2}, {0.5f, 0.2f}, {0.5f, 0.8f}, 0.5f},
      {M::Vertical, 1, true, 0.5f, {4, 2}, {0.5f, 0.8f}, {0.5f, 0.2f}, 0.5f},
      // From the bottom, clockwise: through the left side first.
      {M::Radial360, 0, true, 0.25f, {2, 2}, {0.2f, 0.3f}, {0.8f, 0.3f}, 0.25f},
      {M::Radial360, 0, false, 0.25f, {2, 2}, {0.8f, 0.3f}, {0.2f, 0.3f}, 0.25f},
      {M::Radial360, 2, true, 0.5f, {2, 2}, {0.8f, 0.5f}, {0.2f, 0.5f}, 0.5f},
      {M::Radial360, 1, true, 0.125f, {2, 2}, {0.88f, 0.36f}, {0.88f, 0.64f}, 0.125f},
      {M::Radial360, 3, true, 0.75f, {2, 2}, {0.8f, 0.2f}, {0.2f, 0.3f}, 0.75f},
      // About the middle of the bottom edge, clockwise from the left.
      {M::Radial180, 0, true, 0.5f, {4, 2}, {0.25f, 0.5f}, {0.75f, 0.5f}, 0.5f},
      {M::Radial180, 2, true, 0.5f, {4, 2}, {0.75f, 0.5f}, {0.25f, 0.5f}, 0.5f},
      {M::Radial180, 1, false, 0.5f, {2, 4}, {0.5f, 0.25f}, {0.5f, 0.75f}, 0.5f},
      // About the bottom-left corner, clockwise from the left edge.
      {M::Radial90, 0, true, 0.5f, {2, 2}, {0.2f, 0.8f}, {0.8f, 0.2f}, 0.5f},
      {M::Radial90, 2, false, 0.5f, {2, 2}, {0.2f, 0.8f}, {0.8f, 0.2f}, 0.5f},
      {M::Radial90, 3, true, 0.5f, {2, 2}, {0.2f, 0.2f}, {0.8f, 0.8f}, 0.5f},
      {M::Radial90, 1, true, 1.0f, {2, 2}, {0.9f, 0.1f}, {2, 2}, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "method " << int(k.method) << ", origin " << k.origin
                 << (k.clockwise ? ", clockwise" : ", counter-clockwise") << ", amount " << k.amount);
    auto node = SceneNode::CreateDetached("Image");
    Image* image = node->AddComponent<Image>();
    image->type = ImageType::Filled;
    image->fillMethod = k.method;
    image->fillOrigin = k.origin;
    image->fillClockwise = k.clockwise;
    image->SetFillAmount(k.amount);
    // The corner is off the origin so that a shape built without rect.min fails. An aspect of {4,
    // 2} gives 100 x 50 from (10, 20) to (110, 70), where the fraction {0.1, 0.5} is the point
    // (20, 45).
    const Rect rect{{10, 20}, glm::vec2(10, 20) + k.aspect * 25.0f};
    const std::vector<FillVertex> shape = FillTriangles(*image, rect);
    auto at = [&](glm::vec2 f) { return rect.min + f * rect.size(); };
    EXPECT_NEAR(Area(shape) / (rect.width() * rect.height()), k.area, 1e-3);
    EXPECT_TRUE(Covers(shape, at(k.inside)));
    EXPECT_FALSE(Covers(shape, at(k.outside)));
    // Texture coordinates follow the full rectangle, so a partial fill cuts the picture instead of
    // squeezing it: a vertex a quarter of the way across has u = 0.25.
    for (const FillVertex& v : shape) {
      EXPECT_NEAR(v.uv.x, (v.position.x - rect.min.x) / rect.width(), 1e-5);
      EXPECT_NEAR(v.uv.y, (v.position.y - rect.min.y) / rect.height(), 1e-5);
    }
  }
}

// A new image is Simple and covers 40 * 30 = 1200 even at amount 0. Once it is Filled, the same
// amount must give an empty list, not triangles of zero area.
TEST(ImageFill, NothingIsDrawnAtZeroAndASimpleImageIgnoresTheAmount) {
  auto node = SceneNode::CreateDetached("Image");
  Image* image = node->AddComponent<Image>();
  const Rect rect{{0, 0}, {40, 30}};
  image->SetFillAmount(0);
  EXPECT_NEAR(Area(FillTriangles(*image, rect)), 1200, 1e-3) << "Simple: the whole rectangle";
  image->type = ImageType::Filled;
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Radial360, FillMethod::Radial90}) {
    image->fillMethod = m;
    EXPECT_TRUE(FillTriangles(*image, rect).empty()) << int(m);
  }
  EXPECT_TRUE(FillTriangles(*image, Rect{{5, 5}, {5, 9}}).empty()) << "an empty rectangle";
}

}  // namespace
}  // namespace solvane::ui
