// The eye views and lens distortion that follow the viewer profile.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/viewer/viewer_profile.h"

namespace solvane::viewer {
namespace {

const ViewerProfile& Profile(size_t i) { return BuiltInProfiles().at(i); }

TEST(ViewerLens, DistortionFollowsTheProfilesCoefficientsAndUndistortsBack) {
  struct Case {
    size_t profile;
    float r, seen;
  };
  // r (1 + k1 r^2 + k2 r^4) for the default (0.34, 0.55) and the VR Box (0.25, 0.20).
  for (const Case& c : {Case{0, 0, 0}, Case{0, 0.5f, 0.5596875f}, Case{0, 1, 1.89f}, Case{2, 0.5f, 0.5375f},
                        Case{2, 1, 1.45f}, Case{2, -0.5f, -0.5375f}}) {
    EXPECT_NEAR(DistortTan(Profile(c.profile), c.r), c.seen, 1e-5f) << c.profile << " " << c.r;
    EXPECT_NEAR(UndistortTan(Profile(c.profile), c.seen), c.r, 1e-4f) << c.profile << " " << c.r;
  }
}

TEST(ViewerLens, EachEyeHasItsOwnFrustumBoundedByTheFieldOfView) {
  // A phone of 0.14 m by 0.07 m at 400 dpi: its real size counts.
  const ScreenMetres phone = PhoneScreen(Profile(1), 2205, 1102, 400);
  ASSERT_TRUE(phone.physical);
  EXPECT_NEAR(phone.width, 0.14f, 1e-3f);
  for (size_t p : {size_t(0), size_t(1), size_t(2)}) {
    const ViewerProfile& profile = Profile(p);
    const EyeLens left = LensFor(profile, phone, 0), right = LensFor(profile, phone, 1);
    const float maxTan = std::tan(glm::radians(profile.fieldOfView));
    // The lens centres lie the lens separation apart on the screen, mirrored about its middle.
    const float leftX = left.centre.x * phone.width / 2,
                rightX = phone.width / 2 + right.centre.x * phone.width / 2;
    EXPECT_NEAR(rightX - leftX, profile.interLensDistance, 1e-5f) << p;
    EXPECT_NEAR(left.centre.x, 1 - right.centre.x, 1e-5f) << p;
    EXPECT_NEAR(left.left, -right.right, 1e-5f) << p;
    EXPECT_NEAR(left.right, -right.left, 1e-5f) << p;
    // On this phone the lenses sit nearer the middle than their halves' centres: each eye
    // sees further outwards (where the field of view does not cut both sides alike).
    if (left.right < maxTan - 1e-4f) {
      EXPECT_GT(-left.left, left.right + 0.1f) << p;
    }
    for (float t : {-left.left, left.right, -left.bottom, left.top}) EXPECT_LE(t, maxTan + 1e-5f) << p;
    // The inner edge is the screen's middle, seen through the lens.
    const float inner = (phone.width / 2 - leftX) / profile.screenToLensDistance;
    EXPECT_NEAR(left.right, std::min(DistortTan(profile, inner), maxTan), 1e-5f) << p;
  }
  // Different viewers, different views.
  EXPECT_NE(LensFor(Profile(0), phone, 0).right, LensFor(Profile(2), phone, 0).right);
}

TEST(ViewerLens, ADesktopWindowCentresTheLensesInTheirHalves) {
  const ScreenMetres window = PhoneScreen(Profile(0), 1280, 720, 160);  // 8 inches: no phone
  EXPECT_FALSE(window.physical);
  const EyeLens lens = LensFor(Profile(0), window, 0);
  EXPECT_NEAR(lens.centre.x, 0.5f, 1e-5f);
  EXPECT_NEAR(lens.centre.y, 0.5f, 1e-5f);
  EXPECT_NEAR(lens.left, -lens.right, 1e-5f);
}

TEST(ViewerLens, ProjectionPutsTheFrustumEdgesAtTheViewsEdgesAndTheAxisOffCentre) {
  EyeLens lens;
  lens.left = -1.5f;
  lens.right = 0.9f;
  lens.bottom = -1.2f;
  lens.top = 1.0f;
  const glm::mat4 proj = EyeProjection(lens, 0.1f, 100);
  auto ndc = [&](glm::vec3 view) {
    glm::vec4 c = proj * glm::vec4(view, 1);
    return glm::vec3(c) / c.w;
  };
  // Right-handed view space: the eye looks down -z.
  struct Case {
    glm::vec3 view;
    glm::vec2 expected;
  };
  for (const Case& c : {Case{{-1.5f * 4, 0, -4}, {-1, 0.0909091f}}, Case{{0.9f * 4, 0, -4}, {1, 0.0909091f}},
                        Case{{0, -1.2f * 7, -7}, {0.25f, -1}}, Case{{0, 1.0f * 7, -7}, {0.25f, 1}},
                        Case{{0, 0, -3}, {0.25f, 0.0909091f}}}) {
    const glm::vec3 n = ndc(c.view);
    EXPECT_NEAR(n.x, c.expected.x, 1e-4f) << c.view.x << " " << c.view.y;
    EXPECT_NEAR(n.y, c.expected.y, 1e-4f) << c.view.x << " " << c.view.y;
  }
}

}  // namespace
}  // namespace solvane::viewer
