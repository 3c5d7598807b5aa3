/*
 * Pins down the number rules behind the render components without opening a window: fog curves,
 * quality levels, layer weights, line points and generated meshes. The current render settings and
 * quality levels are shared by the whole process, so tests that change them reset them before and
 * after. Where input is refused, the tests check that the old state survives, and for quality
 * levels and line points also that the refusal is logged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

TEST(RenderSettingsTest, FogFactorFollowsItsMode) {
  RenderSettings s;
  s.fogDensity = 0.1f;
  s.fogStartDistance = 10;
  s.fogEndDistance = 30;
  // The factor is the share of an object's own colour that remains. At 1000 units, far past the
  // end distance, a 1 can only mean that fog is off.
  EXPECT_EQ(s.FogFactor(1000), 1) << "fog off";
  s.fog = true;
  struct Case {
    FogMode mode;
    float distance, factor;
  };
  // Linear at 20 gives (30 - 20) / (30 - 10) = 0.5, and distances outside 10 to 30 clamp to 1 or
  // 0. Exponential at 10 gives exp(-0.1 * 10) = exp(-1); the squared mode at 20 gives exp(-(0.1 *
  // 20)^2) = exp(-4).
  for (Case k : {Case{FogMode::Linear, 5, 1}, Case{FogMode::Linear, 20, 0.5f}, Case{FogMode::Linear, 40, 0},
                 Case{FogMode::Exponential, 10, std::exp(-1.0f)}, Case{FogMode::Exponential, 0, 1},
                 Case{FogMode::ExponentialSquared, 20, std::exp(-4.0f)}}) {
    s.fogMode = k.mode;
    EXPECT_NEAR(s.FogFactor(k.distance), k.factor, 1e-5) << int(k.mode) << " at " << k.distance;
  }
  s.fogMode = FogMode::Linear;
  s.fogStartDistance = s.fogEndDistance = 30;
  EXPECT_EQ(s.FogFactor(29), 1) << "an empty linear band is a hard edge, not a division by zero";
  EXPECT_EQ(s.FogFactor(31), 0);
}

TEST(RenderSettingsTest, SceneComponentAppliesItsValuesWhenItWakes) {
  RenderSettings::Reset();
  Engine engine;
  Scene& scene = engine.CreateScene("Fog", 0);
  // A detached node does not wake its components, so the values set below stay in the component
  // until Attach brings the node into the scene. The check just before Attach proves that order.
  auto node = SceneNode::CreateDetached("Settings");
  auto* c = node->AddComponent<SceneRenderSettings>();
  c->fog = true;
  c->fogDensity = 0.05f;
  c->skyColor = Color::Red();
  EXPECT_FALSE(RenderSettings::Current().fog);
  engine.Attach(std::move(node), scene);
  EXPECT_TRUE(RenderSettings::Current().fog);
  EXPECT_FLOAT_EQ(RenderSettings::Current().fogDensity, 0.05f);
  EXPECT_EQ(RenderSettings::Current().skyColor, Color::Red());
  RenderSettings::Reset();
}

TEST(QualitySettingsTest, LevelsAreNamedAndOnlyExistingOnesCanBeChosen) {
  QualitySettings::Reset();
  EXPECT_EQ(QualitySettings::names(),
            (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
  EXPECT_EQ(QualitySettings::current().name, "Medium") << "the level in force until one is chosen";
  QualitySettings::SetQualityLevel(0);
  EXPECT_FALSE(QualitySettings::current().shadows);
  // Capturing starts after the valid change, so the count below covers just the two refused ones.
  LogCapture log;
  // Valid levels here are 0 to 5, so 6 and -1 are the nearest indices outside. Both leave level 0
  // in force.
  QualitySettings::SetQualityLevel(6);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log.Count("does not exist"), 2u);
  // Index 5 does not exist in a list of one, so it becomes 0, the last valid index.
  QualitySettings::SetLevels({{"Only"}}, 5);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0) << "clamped into the new list";
  // The one-entry list set above stays, which keeps a current level to read.
  QualitySettings::SetLevels({}, 0);
  EXPECT_EQ(QualitySettings::levels().size(), 1u) << "an empty list is refused";
  QualitySettings::Reset();
}

// Each level up costs at least as much as the one below in every cost it sets,
// and the ends differ in each: the buttons of the settings panel change something real.
TEST(QualitySettingsTest, EachLevelUpBuysMoreOfEveryCost) {
  const std::vector<QualityLevel> levels = QualitySettings::DefaultLevels();
  ASSERT_EQ(levels.size(), 6u);
  struct Cost {
    const char* name;
    float (*of)(const QualityLevel&);
  };
  // Each getter turns its setting into a float so that one loop can compare them all. Shadows
  // count 0 for none, 1 for hard and 2 for soft; the soft flag adds nothing while shadows are off.
  const Cost costs[] = {
      {"resolution", [](const QualityLevel& l) { return l.resolutionScale; }},
      {"shadow map", [](const QualityLevel& l) { return float(l.shadowMapSize); }},
      {"shadows", [](const QualityLevel& l) { return float(l.shadows) + float(l.shadows && l.softShadows); }},
      {"flat anti-aliasing", [](const QualityLevel& l) { return float(l.antiAliasing); }},
      {"stereo anti-aliasing", [](const QualityLevel& l) { return float(l.stereoAntiAliasing); }},
      {"grass radius", [](const QualityLevel& l) { return l.detailDistance; }},
      {"grass density", [](const QualityLevel& l) { return l.detailDensity; }},
      {"eye buffers", [](const QualityLevel& l) { return l.eyeResolutionScale; }},
      {"tree distance", [](const QualityLevel& l) { return l.treeDistanceScale; }},
  };
  for (const Cost& c : costs) {
    // Neighbouring levels may be equal in a cost, so this loop alone would accept a setting that
    // never changes. The comparison of the two ends rules that out.
    for (size_t i = 1; i < levels.size(); ++i)
      EXPECT_GE(c.of(levels[i]), c.of(levels[i - 1])) << c.name << " at " << levels[i].name;
    EXPECT_GT(c.of(levels.back()), c.of(levels.front())) << c.name;
  }
}

TEST(AnimatorTest, LayerWeightsAreClampedAndTheBaseLayerStaysFull) {
  Animator a;
  a.SetLayerCount(3);
  // Weights are held to 0 to 1, so 7 becomes 1 and -1 becomes 0. Layer 0 ignores the write of 0
  // and stays at 1, and layer 9, past the three that exist, reads as 0.
  a.SetLayerWeight(1, 0.25f);
  a.SetLayerWeight(2, 7);
  a.SetLayerWeight(0, 0);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.25f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(2), 1);
  a.SetLayerWeight(2, -1);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(2), 0);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(9), 0);
}

TEST(LineRendererTest, PositionsGrowAndOutOfRangeWritesAreRefused) {
  LogCapture log;
  LineRenderer line;
  // New points start at the origin, which is why the untouched first one is {0, 0, 0} below. Index
  // 2 is one past the end: the write is logged and must not grow the list.
  line.SetPositionCount(2);
  line.SetPosition(1, {1, 2, 3});
  line.SetPosition(2, {9, 9, 9});
  EXPECT_EQ(line.positions, (std::vector<glm::vec3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "position index 2 out of range"));
  EXPECT_EQ(line.GetPosition(5), glm::vec3(0));
}

TEST(MeshTest, BuiltInMeshesAreClosedConsistentAndUnitSized) {
  struct Case {
    PrimitiveMesh kind;
    glm::vec3 lo, hi;
  };
  // The expected corners are the exact bounds of each shape: cylinder and capsule are 2 units tall
  // and 1 wide, the plane is 10 x 10 in y = 0, and the quad is 1 x 1 in z = 0.
  for (Case k : {Case{PrimitiveMesh::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
                 Case{PrimitiveMesh::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
                 Case{PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                 Case{PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                 Case{PrimitiveMesh::Cone, glm::vec3(-0.5f), glm::vec3(0.5f)},
                 Case{PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
                 Case{PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}}) {
    MeshData m = GenerateMesh(k.kind, 16);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.positions.size(), m.uvs.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The bounds start inside out, so the first vertex replaces both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (glm::vec3 p : m.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    EXPECT_NEAR(glm::length(lo - k.lo), 0, 1e-3) << int(k.kind);
    EXPECT_NEAR(glm::length(hi - k.hi), 0, 1e-3) << int(k.kind);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.positions.size());
      glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                c = m.positions[m.indices[i + 2]];
      // The cross product of two edges points to the side the winding order faces. Its dot product
      // with the summed vertex normals is negative when a triangle is wound against its own
      // normals.
      glm::vec3 g = glm::cross(b - a, c - a);
      glm::vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      // The length is twice the triangle's area. Slivers whose corners nearly coincide have no
      // dependable direction, so they are not judged.
      if (glm::length(g) > 1e-7f) {
        EXPECT_GE(glm::dot(g, n), 0) << int(k.kind) << " triangle " << i / 3;
      }
    }
    for (glm::vec3 n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4) << int(k.kind);
  }
}

}  // namespace
}  // namespace solvane
