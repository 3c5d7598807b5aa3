// Renders small scenes in a hidden window and checks the pixels that show
// each feature. Needs an X display: DISPLAY, or Xvfb to start a private one.
// Without one the tests fail (a run that cannot draw has not shown that the
// drawing works); SOLVANE_ALLOW_NO_DISPLAY=1 turns that into a skip, for a
// machine that has no display on purpose.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/physics/debug_lines.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/viewer/viewer.h"
#include "prefs/temp_dir.h"
#include "scenes/ambient/drift.h"

namespace solvane {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// Why the screenshot tests cannot draw, and whether the run allows that.
struct NoDisplay {
  std::string why;
  bool allowed = false;
};

NoDisplay Unusable(std::string why) {
  const char* allow = std::getenv("SOLVANE_ALLOW_NO_DISPLAY");
  return {std::move(why), allow && std::string(allow) == "1"};
}

// A display for the tests, or what stands in the way.
std::optional<NoDisplay> AcquireDisplay() {
  std::string why;
  if (!EnsureDisplay(&why)) return Unusable(why);
  return std::nullopt;
}

struct Rgb {
  int r, g, b;
  int brightness() const { return r + g + b; }
};

class Screenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (auto missing = AcquireDisplay()) {
      noDisplay_ = new NoDisplay(*missing);
      return;
    }
    PresenterOptions o;
    o.window.width = kWidth;
    o.window.height = kHeight;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.resizable = false;
    o.showFrameTime = false;
    o.audio = false;
    presenter_ = new GlPresenter(o);
    if (!presenter_->ok()) noDisplay_ = new NoDisplay(Unusable("no OpenGL 3.3 context on this display"));
  }
  static void TearDownTestSuite() {
    delete presenter_;
    presenter_ = nullptr;
  }

  void SetUp() override {
    if (noDisplay_ && noDisplay_->allowed)
      GTEST_SKIP() << "screenshot tests skipped (SOLVANE_ALLOW_NO_DISPLAY=1): " << noDisplay_->why;
    if (noDisplay_)
      FAIL() << "screenshot tests cannot draw: " << noDisplay_->why
             << " (install Xvfb, or set SOLVANE_ALLOW_NO_DISPLAY=1 to skip them)";
    savedScreen_ = Screen::State();
    RenderSettings::Reset();
    QualitySettings::SetLevels({{"Test", 1.0f, 2048, 0, 80, true}}, 0);
    presenter_->SetStereo(false);
    presenter_->SetOverlayState({});
    presenter_->SetEventCallback(nullptr);
  }
  void TearDown() override {
    QualitySettings::Reset();
    RenderSettings::Reset();
    // Presenting sets the screen to the window's size; other suites expect the configured one.
    if (!noDisplay_) Screen::State() = savedScreen_;
  }

  // A camera at the origin looking along +z over a black background.
  Camera* AddCamera(float far = 100) {
    SceneNode* n = engine.CreateNode("Main Camera", &scene);
    n->SetTag("MainCamera");
    Camera* c = n->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = Color::Black();
    c->farClipPlane = far;
    return c;
  }
  // A flat square terrain of `side` with one grass prototype.
  Terrain* AddGrassField(float side) {
    Terrain* terrain = engine.CreateNode("Terrain", &scene)->AddComponent<Terrain>();
    terrain->size = {side, 0.0f, side};
    terrain->detailPrototypes = {DetailPrototype{}};
    return terrain;
  }
  SceneNode* AddMesh(PrimitiveMesh mesh, glm::vec3 at, Color color, float scale = 1) {
    SceneNode* n = engine.CreateNode("Mesh", &scene);
    n->transform().SetPosition(at);
    n->transform().SetLocalScale(glm::vec3(scale));
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
    return n;
  }
  Light* AddSun(glm::vec3 direction, LightShadows shadows = LightShadows::None) {
    SceneNode* n = engine.CreateNode("Sun", &scene);
    n->transform().SetRotation(LookRotation(glm::normalize(direction)));
    Light* l = n->AddComponent<Light>();
    l->shadows = shadows;
    return l;
  }

  // Presents a frame and reads it back through a PNG screenshot.
  ImageData Capture(const std::string& name) {
    engine.Step(1.0f / 60);
    presenter_->Present(engine);
    std::string path = OutputPath(name);
    EXPECT_TRUE(presenter_->Screenshot(path));
    ImageData image = LoadImageFile(path, 3);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image;
  }
  // SOLVANE_SCREENSHOT_DIR keeps the pictures for a look; otherwise they go to the temporary folder.
  static std::string OutputPath(const std::string& name) {
    const char* keep = std::getenv("SOLVANE_SCREENSHOT_DIR");
    return (keep ? std::string(keep) : ::testing::TempDir()) + "/render_" + name + ".png";
  }
  static Rgb At(const ImageData& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
  // The pixel where `world` lands, found through the camera's own projection.
  // The image pixel (x right, y down) a world point falls on.
  static glm::vec2 WorldToPixel(const Camera& camera, glm::vec3 world) {
    glm::vec3 s = camera.WorldToScreenPoint(world);
    return {s.x, float(kHeight - 1) - s.y};
  }
  static Rgb AtWorld(const ImageData& image, const Camera& camera, glm::vec3 world) {
    glm::vec3 s = camera.WorldToScreenPoint(world);
    return At(image, int(s.x), image.height - 1 - int(s.y));
  }

  static GlPresenter* presenter_;
  static NoDisplay* noDisplay_;
  ScreenState savedScreen_;
  Engine engine;
  Scene& scene = engine.CreateScene("Render", 0);
};

GlPresenter* Screenshot::presenter_ = nullptr;
NoDisplay* Screenshot::noDisplay_ = nullptr;

// In a child process (the environment changes): no DISPLAY and no Xvfb to start.
// Exit 0: a display; 1: the tests would fail; 2: they would be skipped.
TEST(ScreenshotDisplayDeathTest, WithoutADisplayTheTestsFailUnlessTheRunAllowsASkip) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto acquire = [](const char* allow) {
    unsetenv("DISPLAY");
    setenv("PATH", "/nonexistent", 1);
    if (allow)
      setenv("SOLVANE_ALLOW_NO_DISPLAY", allow, 1);
    else
      unsetenv("SOLVANE_ALLOW_NO_DISPLAY");
    auto missing = AcquireDisplay();
    if (missing) std::fprintf(stderr, "%s\n", missing->why.c_str());
    std::fflush(stderr);
    _exit(!missing ? 0 : missing->allowed ? 2 : 1);
  };
  EXPECT_EXIT(acquire(nullptr), ::testing::ExitedWithCode(1), "no DISPLAY and no Xvfb on PATH");
  EXPECT_EXIT(acquire("0"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(acquire("1"), ::testing::ExitedWithCode(2), "");
}

// The sky: the sky colour from some way above the horizon up, paling towards the
// horizon into white haze, or into the fog colour when there is fog.
TEST_F(Screenshot, SkyboxCameraShowsTheSkyColourAbovePalingToTheHorizon) {
  Camera* cam = AddCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  RenderSettings::Current().skyColor = {0.2f, 0.4f, 0.8f, 1};
  struct Case {
    bool fog;
    Rgb horizon;
  };
  for (const Case& c : {Case{false, {122, 155, 222}}, Case{true, {230, 25, 25}}}) {
    RenderSettings::Current().fog = c.fog;
    RenderSettings::Current().fogColor = {0.9f, 0.1f, 0.1f, 1};
    ImageData image = Capture(c.fog ? "sky_fog" : "sky");
    for (auto [x, y] : {std::pair{5, 5}, std::pair{314, 5}}) {
      Rgb p = At(image, x, y);
      EXPECT_NEAR(p.r, 51, 2) << "top, fog " << c.fog;
      EXPECT_NEAR(p.g, 102, 2);
      EXPECT_NEAR(p.b, 204, 2);
    }
    for (auto [x, y] : {std::pair{160, 120}, std::pair{314, 234}}) {
      Rgb p = At(image, x, y);
      EXPECT_NEAR(p.r, c.horizon.r, 3) << "horizon and below, fog " << c.fog;
      EXPECT_NEAR(p.g, c.horizon.g, 3);
      EXPECT_NEAR(p.b, c.horizon.b, 3);
    }
  }
}

// A screenshot that does not reach the disk is a failure said in one line, not
// a success with a file of nothing.
TEST_F(Screenshot, ToAFullDiskIsAFailureThatSaysWhy) {
  AddCamera();
  engine.Step(1.0f / 60);
  presenter_->Present(engine);
  LogCapture log;
  EXPECT_FALSE(presenter_->Screenshot("/dev/full"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Screenshot '/dev/full': cannot write it: No space left on device"));
  EXPECT_TRUE(presenter_->Screenshot("/dev/null"));
}

TEST_F(Screenshot, BoxIsBrighterOnItsSunSide) {
  Camera* cam = AddCamera();
  SceneNode* box = AddMesh(PrimitiveMesh::Box, {0, 0, 5}, Color::White(), 2);
  box->transform().SetEulerAngles({0, 45, 0});
  // The light travels towards +x: it falls on the face turned to -x (left on screen).
  AddSun({1, -0.3f, 0.2f});
  ImageData image = Capture("lit_box");
  Rgb left = AtWorld(image, *cam, {-0.6f, 0, 4.6f});
  Rgb right = AtWorld(image, *cam, {0.6f, 0, 4.6f});
  EXPECT_GT(left.brightness(), right.brightness() + 150)
      << "sun side " << left.brightness() << " vs shade " << right.brightness();
  EXPECT_GT(right.brightness(), 0) << "the shaded face still gets ambient light";
}

TEST_F(Screenshot, AMeshShowsItsImageTintedByItsColourAndAPlainOneOnlyItsColour) {
  // A 2x2 image, uncompressed TGA (bottom-up rows of blue, green, red): pure red.
  const std::string dir = ::testing::TempDir() + "/solvane_textured";
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir + "/red.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 4; ++i) f.write("\x00\x00\xff", 3);
  }
  const std::string previousRoot = AssetsRoot();
  SetAssetsRoot(dir);
  Camera* cam = AddCamera();
  RenderSettings::Current().ambientLight = Color::White();  // colours show as they are
  SceneNode* plain = AddMesh(PrimitiveMesh::Box, {-1.2f, 0, 5}, Color::White());
  SceneNode* textured = AddMesh(PrimitiveMesh::Box, {1.2f, 0, 5}, {1, 1, 0.5f, 1});
  textured->GetComponent<MeshRenderer>()->texture = "red.tga";
  SceneNode* tinted = AddMesh(PrimitiveMesh::Box, {0, 1.5f, 5}, {0.5f, 1, 1, 1});
  tinted->GetComponent<MeshRenderer>()->texture = "red.tga";
  ImageData image = Capture("textured");
  SetAssetsRoot(previousRoot);
  const Rgb p = AtWorld(image, *cam, plain->transform().position() - glm::vec3(0, 0, 0.5f));
  const Rgb t = AtWorld(image, *cam, textured->transform().position() - glm::vec3(0, 0, 0.5f));
  const Rgb h = AtWorld(image, *cam, tinted->transform().position() - glm::vec3(0, 0, 0.5f));
  EXPECT_GT(p.r, 240);
  EXPECT_GT(p.g, 240) << "the plain box samples no image";
  EXPECT_GT(t.r, 240);
  EXPECT_LT(t.g, 15) << "the image's red";
  EXPECT_NEAR(h.r, 128, 12) << "the image's red times the colour's half";
  EXPECT_LT(h.g, 15);
}

TEST_F(Screenshot, FogThickensWithDistanceByItsMode) {
  Camera* cam = AddCamera();
  const glm::vec3 spots[] = {{-1.5f, 0, 8}, {0, 0, 25}, {12, 0, 60}};
  for (glm::vec3 p : spots) AddMesh(PrimitiveMesh::Box, p, Color::White(), 0.25f * p.z / 4);
  struct Case {
    FogMode mode;
    float density;
    std::function<float(float)> visibility;  // of the box's own colour at a distance
  };
  const Case cases[] = {
      {FogMode::Exponential, 0.03f, [](float d) { return std::exp(-0.03f * d); }},
      {FogMode::ExponentialSquared, 0.02f, [](float d) { return std::exp(-(0.02f * d) * (0.02f * d)); }},
      {FogMode::Linear, 0, [](float d) { return std::clamp((70 - d) / (70 - 5), 0.0f, 1.0f); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mode));
    RenderSettings& fog = RenderSettings::Current();
    fog.ambientLight = Color::White();  // the boxes show pure white before fog
    fog.fog = true;
    fog.fogMode = k.mode;
    fog.fogDensity = k.density;
    fog.fogStartDistance = 5;
    fog.fogEndDistance = 70;
    fog.fogColor = {0.5f, 0.5f, 0.5f, 1};
    ImageData image = Capture("fog_" + std::to_string(int(k.mode)));
    int previous = 1000;
    for (glm::vec3 p : spots) {
      Rgb c = AtWorld(image, *cam, p - glm::vec3(0, 0, 0.125f * p.z / 4));
      const int expected = int(127.5f + 127.5f * k.visibility(glm::length(p)));
      EXPECT_NEAR(c.r, expected, 12) << "box at distance " << glm::length(p);
      EXPECT_LT(c.r, previous) << "farther boxes are closer to the fog colour";
      previous = c.r;
    }
  }
}

TEST_F(Screenshot, NothingBeyondTheFarClippingDistance) {
  struct Case {
    float far, distance;
    bool visible;
  };
  for (Case k : {Case{40, 50, false}, Case{60, 50, true}, Case{40, 30, true}, Case{30.4f, 30.6f, false}}) {
    Engine local;
    Scene& s = local.CreateScene("Far", 0);
    SceneNode* n = local.CreateNode("Main Camera", &s);
    Camera* cam = n->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::Black();
    cam->farClipPlane = k.far;
    SceneNode* box = local.CreateNode("Box", &s);
    box->transform().SetPosition({0, 0, k.distance});
    // A thin slab facing the camera, wide enough to cover the centre at any distance.
    box->transform().SetLocalScale({k.distance * 0.05f, k.distance * 0.05f, 0.2f});
    box->AddComponent<MeshRenderer>()->color = Color::Red();
    RenderSettings::Current().ambientLight = Color::White();
    local.Step(1.0f / 60);
    presenter_->Present(local);
    std::string path = OutputPath("far");
    ASSERT_TRUE(presenter_->Screenshot(path));
    ImageData image = LoadImageFile(path, 3);
    Rgb centre = At(image, kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre.r > 128, k.visible) << "far " << k.far << ", box front at " << k.distance - 0.1f;
  }
}

TEST_F(Screenshot, SunCastsAShadowOnlyWhenShadowsAreOnHardEdgedOrSoft) {
  struct Case {
    LightShadows mode;
    bool shadow;
  };
  for (Case k :
       {Case{LightShadows::None, false}, Case{LightShadows::Hard, true}, Case{LightShadows::Soft, true}}) {
    Engine local;
    Scene& s = local.CreateScene("Shadow", 0);
    SceneNode* camNode = local.CreateNode("Main Camera", &s);
    camNode->transform().SetPosition({0, 4, 0});
    camNode->transform().LookAt({0, 0, 6});
    Camera* cam = camNode->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    SceneNode* ground = local.CreateNode("Ground", &s);
    ground->transform().SetPosition({0, 0, 6});
    ground->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Plane;
    SceneNode* box = local.CreateNode("Box", &s);
    box->transform().SetPosition({0, 1.5f, 6});
    box->AddComponent<MeshRenderer>();
    SceneNode* sun = local.CreateNode("Sun", &s);
    // Falls steeply, leaning towards +x: the shadow lies 0.9 units to the right of the box's foot.
    sun->transform().SetRotation(LookRotation(glm::normalize(glm::vec3(0.6f, -1, 0))));
    sun->AddComponent<Light>()->shadows = k.mode;
    local.Step(1.0f / 60);
    presenter_->Present(local);
    std::string path = OutputPath("shadow_" + std::to_string(int(k.mode)));
    ASSERT_TRUE(presenter_->Screenshot(path));
    ImageData image = LoadImageFile(path, 3);
    int shaded = AtWorld(image, *cam, {0.9f, 0, 6}).brightness();
    int lit = AtWorld(image, *cam, {-2.0f, 0, 6}).brightness();
    if (k.shadow)
      EXPECT_LT(shaded, lit - 120) << "mode " << int(k.mode);
    else
      EXPECT_NEAR(shaded, lit, 12) << "mode " << int(k.mode);
    // Across the shadow's far edge, on the ground beyond the box: a hard shadow steps
    // from shaded to lit, a soft one passes through a penumbra several pixels wide.
    const glm::vec2 from = WorldToPixel(*cam, {0.9f, 0, 6}), to = WorldToPixel(*cam, {3.0f, 0, 6});
    int between = 0;
    for (int x = int(from.x); x <= int(to.x); ++x) {
      const int b = At(image, x, int(from.y)).brightness();
      if (b > shaded + (lit - shaded) / 4 && b < lit - (lit - shaded) / 4) ++between;
    }
    if (k.mode == LightShadows::Hard) {
      EXPECT_LE(between, 2) << "a hard shadow's edge";
    } else if (k.mode == LightShadows::Soft) {
      EXPECT_GE(between, 4) << "a soft shadow's penumbra";
    }
  }
}

// The shadow map is drawn again for what moves a shadow by more than a trifle (the sun
// turned past a step, a caster moved, the eye carried into the next step), and not for
// a sun turning by a hair or an eye rocking to and fro about a step's edge.
TEST_F(Screenshot, ShadowMapIsRedrawnForWhatMovesAShadowNotForATrifle) {
  QualitySettings::SetLevels({{"Test", 1.0f, 512, 0, 80, true}}, 0);
  Camera* cam = AddCamera(60);
  cam->transform().SetPosition({0, 2, 0});
  AddMesh(PrimitiveMesh::Plane, {0, 0, 6}, Color::White(), 4);
  SceneNode* box = AddMesh(PrimitiveMesh::Box, {0, 1, 6}, Color::White());
  Light* sun = AddSun({0.3f, -1, 0.2f}, LightShadows::Hard);
  auto redraws = [&] {
    engine.Step(1.0f / 60);
    presenter_->Present(engine);
    return presenter_->stats().shadowRenders;
  };
  ASSERT_EQ(redraws(), 1) << "the first frame draws the map";
  EXPECT_EQ(redraws(), 0) << "nothing moved";
  Transform& light = sun->transform();
  light.Rotate({0, 0.1f, 0});
  EXPECT_EQ(redraws(), 0) << "the sun turned a tenth of a degree";
  light.Rotate({0, 0.1f, 0});
  EXPECT_EQ(redraws(), 0) << "and another";
  light.Rotate({0, 0.2f, 0});
  EXPECT_EQ(redraws(), 1) << "past a quarter of a degree from where the map was drawn";
  EXPECT_EQ(redraws(), 0);
  box->transform().SetPosition({0.5f, 1, 6});
  EXPECT_EQ(redraws(), 1) << "a caster moved";
  // The eye walks on in small paces until it enters the next step of the map's centre...
  int paces = 0;
  glm::vec3 eye = cam->transform().position();
  for (; paces < 400; ++paces) {
    eye.x += 0.05f;
    cam->transform().SetPosition(eye);
    if (redraws() > 0) break;
  }
  ASSERT_LT(paces, 400) << "walking 20 units never moved the map";
  // ...then rocks back and forth across that edge: the map holds.
  int rocking = 0;
  for (int i = 0; i < 6; ++i) {
    eye.x += i % 2 ? 0.05f : -0.05f;
    cam->transform().SetPosition(eye);
    rocking += redraws();
  }
  EXPECT_EQ(rocking, 0) << "an eye rocking about a step's edge";
}

// Meshes that share a mesh, an image and shadow flags are drawn from one batch kept
// on the GPU while none of them changes: a still scene uploads it once, and a member
// that moves, changes colour or is destroyed is drawn as it is now, never from the
// batch as it was.
TEST_F(Screenshot, AMeshBatchShowsWhatMovesOrGoesAsItIsNow) {
  Camera* cam = AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  SceneNode* left = AddMesh(PrimitiveMesh::Box, {-2, 0, 8}, Color::Red());
  SceneNode* middle = AddMesh(PrimitiveMesh::Box, {0, 0, 8}, Color::Red());
  SceneNode* right = AddMesh(PrimitiveMesh::Box, {2, 0, 8}, Color::Red());
  const glm::vec3 leftAt = left->transform().position(), middleAt = middle->transform().position(),
                  rightAt = right->transform().position(), raised = middleAt + glm::vec3(0, 2, 0);
  auto red = [&](const ImageData& image, glm::vec3 at) { return AtWorld(image, *cam, at - glm::vec3(0, 0, 0.5f)).r > 200; };
  ImageData image = Capture("batch_all");
  for (glm::vec3 at : {leftAt, middleAt, rightAt}) EXPECT_TRUE(red(image, at));
  image = Capture("batch_still");
  EXPECT_EQ(presenter_->stats().batchUploads, 0) << "nothing changed: the batch stays as it was";
  EXPECT_EQ(presenter_->stats().drawCalls, 1) << "the three boxes in one call";

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<glm::vec3> shown, empty;
  };
  const Case cases[] = {
      {"moved", [&] { middle->transform().SetPosition(raised); }, {leftAt, raised, rightAt}, {middleAt}},
      {"recoloured", [&] { middle->GetComponent<MeshRenderer>()->color = Color{0, 0, 1, 1}; }, {leftAt, rightAt},
       {raised}},
      {"destroyed", [&] { engine.Destroy(*left); }, {rightAt}, {leftAt, raised}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    image = Capture(std::string("batch_") + c.name);
    EXPECT_GE(presenter_->stats().batchUploads, 1);
    for (glm::vec3 at : c.shown) EXPECT_TRUE(red(image, at)) << "a red box at " << at.x << ", " << at.y;
    for (glm::vec3 at : c.empty) EXPECT_FALSE(red(image, at)) << "no red box at " << at.x << ", " << at.y;
  }
  EXPECT_GT(AtWorld(image, *cam, raised - glm::vec3(0, 0, 0.5f)).b, 200) << "the recoloured box, where it went";
}

TEST_F(Screenshot, LineIsDrawnInItsColour) {
  AddCamera();
  auto* line = engine.CreateNode("Line", &scene)->AddComponent<LineRenderer>();
  line->positions = {{-3, 0, 6}, {3, 0, 6}};
  line->startWidth = line->endWidth = 0.2f;
  line->color = Color::Red();
  ImageData image = Capture("line");
  Rgb on = At(image, kWidth / 2, kHeight / 2);
  EXPECT_GT(on.r, 240);
  EXPECT_LT(on.g, 16);
  EXPECT_LT(on.b, 16);
  EXPECT_EQ(At(image, kWidth / 2, kHeight / 2 - 30).brightness(), 0) << "above the line is background";
}

TEST_F(Screenshot, TextLabelPutsGlyphPixelsAroundItsAnchor) {
  AddCamera();
  SceneNode* n = engine.CreateNode("Label", &scene);
  n->transform().SetPosition({0, 0, 5});
  auto* text = n->AddComponent<TextMesh>();
  text->anchor = TextAnchor::MiddleCenter;
  auto countLit = [&](const std::string& name) {
    ImageData image = Capture(name);
    int lit = 0, left = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(image, x, y).brightness() > 384) {
          ++lit;
          left += x < kWidth / 2;
        }
    return std::pair{lit, left};
  };
  EXPECT_EQ(countLit("no_text").first, 0);
  text->text = "HELLO";
  auto [lit, left] = countLit("text");
  EXPECT_GT(lit, 500);
  EXPECT_GT(left, lit / 4) << "a centred label spreads to both sides of its anchor";
  EXPECT_GT(lit - left, lit / 4);
}

TEST_F(Screenshot, StereoShowsTheSceneOnceForEachEyeThroughTheLens) {
  AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  AddMesh(PrimitiveMesh::Box, {0, 0, 5}, Color::Red(), 1.5f);
  ImageData flat = Capture("flat");
  EXPECT_GT(At(flat, kWidth / 2, kHeight / 2 + 30).r, 200);
  EXPECT_LT(At(flat, kWidth / 4, kHeight / 2 + 30).r, 30) << "flat: one box in the middle";

  presenter_->SetStereo(true);
  ImageData stereo = Capture("stereo");
  for (int eye = 0; eye < 2; ++eye) {
    int cx = kWidth / 4 + eye * kWidth / 2;
    // The profile's wide field of view shows the box smaller than the flat view does.
    EXPECT_GT(At(stereo, cx, kHeight / 2 + 13).r, 200) << "eye " << eye << " sees the box";
    EXPECT_EQ(At(stereo, cx - kWidth / 4 + 2, kHeight - 3).brightness(), 0)
        << "eye " << eye << ": lens corner";
    Rgb reticle = At(stereo, cx + 9, kHeight / 2);
    EXPECT_GT(reticle.g, 200) << "eye " << eye << ": gaze reticle";
  }
  EXPECT_LT(At(stereo, kWidth / 2, kHeight / 2 + 13).r, 255 - 10) << "the eyes are separate images";
}

TEST_F(Screenshot, ViewerAndOverlayControlsReportClicks) {
  AddCamera();
  std::vector<std::string> buttons;
  presenter_->SetEventCallback([&](const WindowEvent& e) {
    if (e.type == WindowEvent::Type::Button) buttons.push_back(e.name);
  });
  auto click = [&](PixelRect r) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = int(r.x + r.w / 2);
    e.button.y = int(r.y + r.h / 2);
    SDL_PushEvent(&e);
    presenter_->PumpEvents();
  };
  presenter_->SetStereo(true);
  Capture("viewer");
  click(presenter_->ViewerCloseRect());
  click(presenter_->ViewerGearRect());
  click({kWidth * 0.75f, kHeight * 0.75f, 1, 1});  // not on a control
  EXPECT_EQ(buttons, (std::vector<std::string>{"viewer-close", "viewer-gear"}));

  presenter_->SetStereo(false);
  buttons.clear();
  OverlayState overlays;
  overlays.ad = {true, "interstitial", "unit-1", false};
  presenter_->SetOverlayState(overlays);
  Capture("ad_no_close");
  click(presenter_->ViewerCloseRect());
  click({kWidth - 48.0f, 48, 1, 1});
  EXPECT_TRUE(buttons.empty()) << "no viewer controls in flat mode, no close on an ad that cannot be closed";
  overlays.ad.canClose = true;
  presenter_->SetOverlayState(overlays);
  Capture("ad");
  click({kWidth - 48.0f, 48, 1, 1});
  EXPECT_EQ(buttons, (std::vector<std::string>{"ad-close"}));
}

TEST_F(Screenshot, LowerResolutionScaleStillFillsTheWindow) {
  QualitySettings::SetLevels({{"Half", 0.5f, 1024, 0, 80, false}}, 0);
  Camera* cam = AddCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  RenderSettings::Current().skyColor = {0.2f, 0.4f, 0.8f, 1};
  ImageData image = Capture("half_resolution");
  EXPECT_NEAR(At(image, kWidth - 1, kHeight - 1).b, 222, 2) << "the haze below the horizon";
  EXPECT_NEAR(At(image, 0, 0).b, 204, 2) << "the sky colour at the top";
}

TEST_F(Screenshot, PointLightLightsOnlyWhatIsInRange) {
  Camera* cam = AddCamera();
  cam->transform().SetPosition({0, 6, -2});
  cam->transform().LookAt({0, 0, 6});
  RenderSettings::Current().ambientLight = Color::Black();
  SceneNode* ground = AddMesh(PrimitiveMesh::Plane, {0, 0, 6}, Color::White());
  ground->transform().SetLocalScale(glm::vec3(2));
  SceneNode* lamp = engine.CreateNode("Lamp", &scene);
  lamp->transform().SetPosition({-3, 1, 6});
  Light* light = lamp->AddComponent<Light>();
  light->type = LightType::Point;
  light->color = Color::Red();
  light->range = 3;
  light->intensity = 2;
  ImageData image = Capture("point_light");
  Rgb near = AtWorld(image, *cam, {-3, 0, 6});
  EXPECT_GT(near.r, 150);
  EXPECT_LT(near.g, 10) << "lit in the light's colour";
  EXPECT_EQ(AtWorld(image, *cam, {3, 0, 6}).brightness(), 0) << "out of range: no light, no ambient";
}

TEST_F(Screenshot, SpriteDrawsAnUnlitSquareInItsColour) {
  Camera* cam = AddCamera();
  SceneNode* n = engine.CreateNode("Sprite", &scene);
  n->transform().SetPosition({0, 0, 4});
  n->AddComponent<SpriteRenderer>()->color = {0, 1, 0, 1};
  ImageData image = Capture("sprite");
  Rgb in = AtWorld(image, *cam, {0.4f, 0.4f, 4});
  EXPECT_GT(in.g, 250);
  EXPECT_EQ(in.r, 0);
  EXPECT_EQ(AtWorld(image, *cam, {0.7f, 0, 4}).brightness(), 0) << "one unit wide";
}

TEST_F(Screenshot, GrassIsThinnedByDensityAndDistance) {
  Camera* cam = AddCamera(500);
  Terrain* terrain = AddGrassField(200);  // flat
  cam->transform().SetPosition({100, 1.5f, 100});
  cam->transform().SetEulerAngles({90, 0, 0});  // straight down: the whole disc of grass is in view
  cam->fieldOfView = 170;
  auto grass = [&](float density, float distance) {
    terrain->detailObjectDensity = density;
    terrain->detailObjectDistance = distance;
    Capture("grass");
    return double(presenter_->stats().grassInstances);
  };
  const double full = grass(1, 20);
  EXPECT_NEAR(full, 3.14159 * 20 * 20 * 4, full * 0.1) << "4 clumps a square unit within 20 units";
  EXPECT_NEAR(grass(0.5f, 20) / full, 0.5, 0.05);
  EXPECT_NEAR(grass(1, 10) / full, 0.25, 0.04);
  EXPECT_EQ(grass(0, 20), 0);
  QualitySettings::SetLevels({{"Near details", 1.0f, 1024, 0, 10, false}}, 0);
  EXPECT_NEAR(grass(1, 20) / full, 0.25, 0.04) << "the quality level caps the detail distance";
  QualityLevel sparse{"Sparse details", 1.0f, 1024, 0, 80, false};
  sparse.detailDensity = 0.5f;
  QualitySettings::SetLevels({sparse}, 0);
  EXPECT_NEAR(grass(1, 20) / full, 0.5, 0.05) << "the quality level thins the details";
}

TEST_F(Screenshot, TerrainGroundLiesUnderItsTreesWhereverItsNodeIs) {
  // The node sits at a corner, so the terrain spreads around the world's origin.
  Camera* cam = AddCamera(500);
  cam->transform().SetPosition({0, 60, 0});
  cam->transform().SetEulerAngles({90, 0, 0});
  cam->fieldOfView = 90;
  RenderSettings::Current().ambientLight = Color::White();
  SceneNode* t = engine.CreateNode("Terrain", &scene);
  t->transform().SetPosition({-50, 0, -50});
  Terrain* terrain = t->AddComponent<Terrain>();
  terrain->size = {100, 0.0f, 100};  // flat
  terrain->color = terrain->steepColor = {0.3f, 0.6f, 0.2f, 1};
  terrain->treePrototypes = {TreePrototype{}};
  terrain->treePrototypes[0].crownColor = {0, 0, 1, 1};
  const glm::vec2 quadrants[] = {{25, 25}, {75, 25}, {25, 75}, {75, 75}};
  for (glm::vec2 q : quadrants) terrain->AddTreeInstance({{q.x, 0, q.y}});
  ImageData image = Capture("terrain_quadrants");
  for (glm::vec2 q : quadrants) {
    const glm::vec3 tree = t->transform().position() + glm::vec3(q.x, 0, q.y);
    Rgb crown = AtWorld(image, *cam, tree + glm::vec3(0, terrain->treePrototypes[0].crownHeight, 0));
    EXPECT_GT(crown.b, 150) << "the tree at local " << q.x << ", " << q.y << " is drawn";
    for (glm::vec3 beside :
         {glm::vec3(6, 0, 0), glm::vec3(-6, 0, 0), glm::vec3(0, 0, 6), glm::vec3(0, 0, -6)}) {
      Rgb ground = AtWorld(image, *cam, tree + beside);
      EXPECT_GT(ground.g, 100) << "ground beside the tree at local " << q.x << ", " << q.y;
      EXPECT_GT(ground.g, ground.b + 40) << "ground, not the clear colour or a crown";
    }
  }
  // Past the edge the far ground goes on, at the edge's height and in the ground's colour.
  Rgb beyond = AtWorld(image, *cam, {0, 0, 56});
  EXPECT_GT(beyond.g, 100) << "the far ground past the terrain's edge";
  EXPECT_GT(beyond.g, beyond.b + 40);
}

TEST_F(Screenshot, ScreenCanvasDrawsItsImagesAndText) {
  AddCamera();
  auto canvasNode = SceneNode::CreateDetached("Canvas");
  canvasNode->AddComponent<ui::Canvas>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto bar = SceneNode::CreateDetached("Bar");
  auto* barRect = bar->AddComponent<ui::RectTransform>();
  barRect->anchoredPosition = {-80, 60};  // y up: above the centre
  barRect->sizeDelta = {60, 40};
  auto* image = bar->AddComponent<ui::Image>();
  image->color = {0, 0, 1, 1};
  image->type = ui::ImageType::Filled;
  image->SetFillAmount(0.5f);
  engine.Attach(std::move(bar), *canvas);
  auto label = SceneNode::CreateDetached("Label");
  auto* labelRect = label->AddComponent<ui::RectTransform>();
  labelRect->anchoredPosition = {60, -60};
  labelRect->sizeDelta = {120, 60};
  auto* text = label->AddComponent<ui::Text>();
  text->text = "UI";
  text->fontSize = 48;
  text->color = Color::White();
  text->alignment = ui::TextAnchor::MiddleCenter;
  engine.Attach(std::move(label), *canvas);

  ImageData image2 = Capture("ui_canvas");
  // The bar spans x 50..110 and rows 40..80; filled halfway from the left.
  EXPECT_GT(At(image2, 60, 60).b, 250);
  EXPECT_EQ(At(image2, 100, 60).brightness(), 0) << "the unfilled half";
  EXPECT_EQ(At(image2, 60, 100).brightness(), 0);
  int lit = 0;
  for (int y = 150; y < 210; ++y)
    for (int x = 160; x < 280; ++x) lit += At(image2, x, y).brightness() > 384;
  EXPECT_GT(lit, 200) << "the label's glyphs";
}

// A canvas image shows its picture the right way up: the file's top row at
// the top of the image's rectangle.
TEST_F(Screenshot, ScreenCanvasImageShowsItsPictureUpright) {
  // 2x2, uncompressed TGA with bottom-up rows (blue, green, red): blue below, red above.
  const std::string dir = ::testing::TempDir() + "/solvane_upright";
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir + "/upright.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 2; ++i) f.write("\xff\x00\x00", 3);
    for (int i = 0; i < 2; ++i) f.write("\x00\x00\xff", 3);
  }
  const std::string previousRoot = AssetsRoot();
  SetAssetsRoot(dir);
  AddCamera();
  auto canvasNode = SceneNode::CreateDetached("Canvas");
  canvasNode->AddComponent<ui::Canvas>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto picture = SceneNode::CreateDetached("Picture");
  picture->AddComponent<ui::RectTransform>()->sizeDelta = {80, 80};  // rows 80..160 of the window
  picture->AddComponent<ui::Image>()->sprite = "upright.tga";
  engine.Attach(std::move(picture), *canvas);
  ImageData image = Capture("ui_upright");
  SetAssetsRoot(previousRoot);
  const Rgb top = At(image, kWidth / 2, 100), bottom = At(image, kWidth / 2, 140);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 60) << "the picture's top row is red";
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 60) << "its bottom row is blue";
}

TEST_F(Screenshot, RadialFillIsDrawnAsASliceAboutTheCentre) {
  AddCamera();
  auto canvasNode = SceneNode::CreateDetached("Canvas");
  canvasNode->AddComponent<ui::Canvas>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto dial = SceneNode::CreateDetached("Dial");
  dial->AddComponent<ui::RectTransform>()->sizeDelta = {100, 100};  // rows 70..170, columns 110..210
  auto* image = dial->AddComponent<ui::Image>();
  image->color = {1, 1, 0, 1};
  image->type = ui::ImageType::Filled;
  image->fillMethod = ui::FillMethod::Radial360;
  image->fillOrigin = 0;  // from the bottom, clockwise: the lower left quarter
  image->SetFillAmount(0.25f);
  engine.Attach(std::move(dial), *canvas);
  ImageData shot = Capture("radial_fill");
  EXPECT_GT(At(shot, 135, 145).r, 240) << "lower left quarter";
  EXPECT_EQ(At(shot, 120, 95).brightness(), 0) << "upper left: a quarter sweep, not a strip from the left";
  EXPECT_EQ(At(shot, 185, 145).brightness(), 0) << "lower right";
  image->SetFillAmount(0.75f);
  shot = Capture("radial_fill_three_quarters");
  EXPECT_GT(At(shot, 120, 95).r, 240);
  EXPECT_GT(At(shot, 185, 95).r, 240);
  EXPECT_EQ(At(shot, 185, 145).brightness(), 0) << "the last quarter, lower right, is left";
}

TEST_F(Screenshot, StereoShowsScreenCanvasesOnAPanelFixedInTheWorld) {
  AddCamera();
  viewer::InstallSystems(engine);  // the head turns the camera in each frame's tracked-pose stage
  auto canvasNode = SceneNode::CreateDetached("Canvas");
  canvasNode->AddComponent<ui::Canvas>();
  auto* scaler = canvasNode->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  canvasNode->AddComponent<ui::GraphicRaycaster>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto button = SceneNode::CreateDetached("Button");
  auto* rect = button->AddComponent<ui::RectTransform>();
  rect->sizeDelta = {400, 240};
  button->AddComponent<ui::Image>()->color = {1, 0.5f, 0, 1};
  button->AddComponent<ui::Button>();
  engine.Attach(std::move(button), *canvas);

  presenter_->SetStereo(true);
  ImageData ahead = Capture("ui_panel_stereo");
  for (int eye = 0; eye < 2; ++eye) {
    const int cx = kWidth / 4 + eye * kWidth / 2;
    // Inside the button, between the reticle's dot and its ring.
    Rgb p = At(ahead, cx, kHeight / 2 + 6);
    EXPECT_GT(p.r, 230) << "eye " << eye << " sees the button";
    EXPECT_NEAR(p.g, 128, 12) << "eye " << eye;
    EXPECT_LT(p.b, 20) << "eye " << eye;
    EXPECT_LT(At(ahead, cx, 30).r, 60) << "eye " << eye << ": the panel is clear around the button";
    EXPECT_GT(At(ahead, cx + 15, kHeight / 2).b, 200)
        << "eye " << eye << ": the reticle opens over the button";
  }
  EXPECT_FLOAT_EQ(float(Screen::State().width), float(kWidth)) << "the panel's layout size is lent only";

  viewer::Viewer::Shared().SetHeadOrientation(90, 0);
  ImageData away = Capture("ui_panel_stereo_away");
  viewer::Viewer::Shared().SetHeadOrientation(0, 0);
  for (int eye = 0; eye < 2; ++eye) {
    const int cx = kWidth / 4 + eye * kWidth / 2;
    // Only the grey floor of the empty world there, not the orange button.
    const Rgb p = At(away, cx, kHeight / 2 + 25);
    EXPECT_LT(p.r - p.b, 40) << "eye " << eye << ": the panel stays where it was";
    EXPECT_LT(At(away, cx + 15, kHeight / 2).b, 60) << "eye " << eye << ": a small reticle over nothing";
  }

  presenter_->SetStereo(false);
  ImageData flat = Capture("ui_panel_flat");
  EXPECT_GT(At(flat, kWidth / 2, kHeight / 2).r, 230) << "flat, the canvas covers the screen again";
  EXPECT_GT(At(flat, kWidth / 2 - 40, kHeight / 2).r, 230) << "at the window's own layout";
  EXPECT_EQ(ui::CurrentGazePointer(), nullptr) << "flat mode points with the mouse";
}

// A world-space canvas 2 x 1 units with a plain image over it, `distance` ahead of the camera.
SceneNode* AddWorldCanvas(Engine& engine, Scene& scene, float distance, Color color) {
  auto canvasNode = SceneNode::CreateDetached("World Canvas");
  canvasNode->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
  canvasNode->AddComponent<ui::GraphicRaycaster>();
  canvasNode->AddComponent<ui::RectTransform>()->sizeDelta = {200, 100};
  canvasNode->transform().SetPosition({0, 0, distance});
  canvasNode->transform().SetLocalScale(glm::vec3(0.01f));
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto board = SceneNode::CreateDetached("Board");
  board->AddComponent<ui::RectTransform>()->SetStretch();
  board->AddComponent<ui::Image>()->color = color;
  engine.Attach(std::move(board), *canvas);
  return canvas;
}

TEST_F(Screenshot, WorldCanvasIsDrawnInDepthWithTheSceneFlatAndInBothEyes) {
  Camera* cam = AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  AddWorldCanvas(engine, scene, 6, {0, 0, 1, 1});
  // A red box in front of the canvas's left part, a green one behind its right part.
  AddMesh(PrimitiveMesh::Box, {-0.6f, 0, 4}, Color::Red(), 0.5f);
  AddMesh(PrimitiveMesh::Box, {0.6f, 0, 8}, Color{0, 1, 0, 1}, 1.5f);
  ImageData flat = Capture("world_canvas_flat");
  Rgb covered = AtWorld(flat, *cam, {-0.6f, 0, 4});
  EXPECT_GT(covered.r, 200) << "the box in front hides the canvas";
  EXPECT_LT(covered.b, 30);
  Rgb board = AtWorld(flat, *cam, {0.6f, 0, 6});
  EXPECT_GT(board.b, 240) << "the canvas hides the box behind it";
  EXPECT_LT(board.g, 16);
  EXPECT_EQ(AtWorld(flat, *cam, {0, 0.8f, 6}).brightness(), 0) << "nothing above the canvas's 1 unit";

  // The stereo view's panel of screen-space canvases hangs nearer than the world canvas.
  auto screenCanvas = SceneNode::CreateDetached("Screen Canvas");
  screenCanvas->AddComponent<ui::Canvas>();
  SceneNode* overlay = engine.Attach(std::move(screenCanvas), scene);
  auto corner = SceneNode::CreateDetached("Corner");
  auto* cornerRect = corner->AddComponent<ui::RectTransform>();
  cornerRect->anchorMin = cornerRect->anchorMax = {0, 1};
  cornerRect->sizeDelta = {40, 40};
  corner->AddComponent<ui::Image>();
  engine.Attach(std::move(corner), *overlay);
  presenter_->SetStereo(true);
  ImageData stereo = Capture("world_canvas_stereo");
  for (int eye = 0; eye < 2; ++eye) {
    const int cx = kWidth / 4 + eye * kWidth / 2;
    // Right of the reticle: the canvas's right part, clear of the red box.
    Rgb p = At(stereo, cx + 13, kHeight / 2 + 5);
    EXPECT_GT(p.b, 240) << "eye " << eye << " sees the canvas";
    EXPECT_LT(p.g, 16) << "eye " << eye << ": over the green box behind it";
  }
}

TEST_F(Screenshot, AHeadLockedCanvasIsDrawnOverWhatTheHeadWalksUpTo) {
  // A display the camera carries 2 units ahead, with a box and a sign of a
  // higher sort order nearer than it: walking up to them must not bring
  // either in front of the display, flat or in either eye.
  Camera* cam = AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  SceneNode* hud = AddWorldCanvas(engine, scene, 2, {0, 0, 1, 1});
  hud->SetParent(&cam->node(), true);
  SceneNode* sign = AddWorldCanvas(engine, scene, 1.5f, {1, 1, 0, 1});
  sign->GetComponent<ui::Canvas>()->sortingOrder = 5;
  sign->transform().SetPosition({0.6f, 0, 1.5f});
  AddMesh(PrimitiveMesh::Box, {-0.4f, 0, 1.2f}, Color::Red(), 0.3f);
  ImageData flat = Capture("head_locked_canvas_flat");
  for (glm::vec3 at : {glm::vec3(-0.4f, 0, 1.2f), glm::vec3(0.3f, 0, 1.5f)}) {
    Rgb p = AtWorld(flat, *cam, at);
    SCOPED_TRACE(at.x);
    EXPECT_GT(p.b, 240) << "the display, over the box and the sign";
    EXPECT_LT(p.r, 16);
    EXPECT_LT(p.g, 16);
  }
  presenter_->SetStereo(true);
  ImageData stereo = Capture("head_locked_canvas_stereo");
  for (int eye = 0; eye < 2; ++eye) {
    Rgb p = At(stereo, kWidth / 4 + eye * kWidth / 2 + 13, kHeight / 2 + 5);
    EXPECT_GT(p.b, 240) << "eye " << eye;
    EXPECT_LT(p.r, 16) << "eye " << eye;
  }
}

TEST_F(Screenshot, AutumnForestStandsOnGroundToTheHorizonWithItsSignInView) {
  Engine forest;
  SceneManager scenes{forest, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  Scene* autumn = scenes.LoadSceneNow("AutumnDemo1");
  ASSERT_NE(autumn, nullptr);
  forest.Step(1.0f / 60);
  presenter_->Present(forest);
  ASSERT_TRUE(presenter_->Screenshot(OutputPath("autumn_flat")));
  ImageData flat = LoadImageFile(OutputPath("autumn_flat"), 3);
  const Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  auto near = [](Rgb p, Color c) {
    return std::abs(p.r - int(c.r * 255)) < 6 && std::abs(p.g - int(c.g * 255)) < 6 &&
           std::abs(p.b - int(c.b * 255)) < 6;
  };
  // The place's sky above; what would show through where nothing is drawn is the fog's colour.
  const Color sky = RenderSettings::Current().skyColor, haze = RenderSettings::Current().fogColor;
  auto isSky = [&](Rgb p) { return near(p, haze); };
  EXPECT_TRUE(near(At(flat, kWidth / 2, 2), sky)) << "the place's sky above";
  {
    // Straight overhead too (beside the gaze pointer), the sky is the place's own colour.
    Camera* up = Camera::main();
    const glm::quat level = up->transform().rotation();
    up->transform().SetEulerAngles({-85, 0, 0});
    presenter_->Present(forest);
    ASSERT_TRUE(presenter_->Screenshot(OutputPath("autumn_zenith")));
    EXPECT_TRUE(
        near(At(LoadImageFile(OutputPath("autumn_zenith"), 3), kWidth / 2 + 30, kHeight / 2 + 20), sky))
        << "the zenith";
    up->transform().SetRotation(level);
  }
  for (int x = 0; x < kWidth; x += 8)
    for (int y = kHeight * 5 / 8; y < kHeight; y += 8)
      ASSERT_FALSE(isSky(At(flat, x, y))) << "ground below the horizon, at " << x << ", " << y;
  // The sign's board (#30473A), beside its title and its button, and the title's light glyphs.
  SceneNode* sign = autumn->FindByPath("Sign");
  ASSERT_NE(sign, nullptr);
  const glm::mat4 toWorld = sign->transform().localToWorldMatrix();
  auto onSign = [&](glm::vec2 canvasUnits) { return glm::vec3(toWorld * glm::vec4(canvasUnits, 0, 1)); };
  Rgb board = AtWorld(flat, *cam, onSign({-100, -45}));
  EXPECT_NEAR(board.r, 0x30, 3);
  EXPECT_NEAR(board.g, 0x47, 3);
  EXPECT_NEAR(board.b, 0x3A, 3);
  const glm::vec3 a = cam->WorldToScreenPoint(onSign({-140, 0})),
                  b = cam->WorldToScreenPoint(onSign({140, 70}));
  int glyphs = 0;
  for (int y = kHeight - 1 - int(b.y); y <= kHeight - 1 - int(a.y); ++y)
    for (int x = int(a.x); x <= int(b.x); ++x) glyphs += At(flat, x, y).brightness() > 600;
  EXPECT_GT(glyphs, 40) << "the title 'Autumn'";

  presenter_->SetStereo(true);
  forest.Step(1.0f / 60);
  presenter_->Present(forest);
  ASSERT_TRUE(presenter_->Screenshot(OutputPath("autumn_stereo")));
  ImageData stereo = LoadImageFile(OutputPath("autumn_stereo"), 3);
  for (int eye = 0; eye < 2; ++eye) {
    int boardPixels = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = eye * kWidth / 2; x < (eye + 1) * kWidth / 2; ++x) {
        Rgb p = At(stereo, x, y);
        boardPixels += std::abs(p.r - 0x30) < 4 && std::abs(p.g - 0x47) < 4 && std::abs(p.b - 0x3A) < 4;
      }
    EXPECT_GT(boardPixels, 200) << "eye " << eye << " sees the sign";
    EXPECT_FALSE(isSky(At(stereo, kWidth / 4 + eye * kWidth / 2, kHeight * 7 / 8))) << "eye " << eye;
  }
  forest.Shutdown();
}

// At every corner of every place, looking out over the corner and 45 degrees
// down, there is ground or water below the horizon: nothing shows the clear
// colour there (the fog is off and the view reaches far, so a gap would show).
// Water is drawn from below as well as from above.
TEST_F(Screenshot, EveryPlaceHasGroundToTheHorizonFromEachCorner) {
  const Color gap{1, 0, 1, 1};
  for (const char* place : {"AutumnDemo1", "AutumnDemo2", "AutumnDemo3", "AutumnDemo4", "AutumnDemo5",
                            "MedievalEnv1", "MedievalEnv4", "TropicalNature1", "QnQ"}) {
    SCOPED_TRACE(place);
    Engine world;
    SceneManager scenes{world, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
    Scene* scene = scenes.LoadSceneNow(place);
    ASSERT_NE(scene, nullptr);
    world.Step(1.0f / 60);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const SceneNode* node = scene->FindByPath("Terrain");
    const Terrain* terrain = node->GetComponent<Terrain>();
    const glm::vec3 corner0 = node->transform().position();
    const SceneNode* waterNode = scene->FindByPath("Water");
    const Transform* water = waterNode ? &waterNode->transform() : nullptr;
    RenderSettings::Current().fog = false;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = gap;
    cam->farClipPlane = 8000;
    for (int c = 0; c < 4; ++c) {
      const glm::vec2 out(c & 1 ? 1 : -1, c & 2 ? 1 : -1);
      const glm::vec3 at =
          corner0 + glm::vec3((c & 1 ? terrain->size.x - 3 : 3), 0, (c & 2 ? terrain->size.z - 3 : 3));
      // Standing there, or held at the water's edge where the ground is under water.
      const float ground =
          std::max(corner0.y + terrain->SampleHeight(at), water ? water->position().y : -1e9f);
      const glm::vec3 eye(at.x, ground + 2.2f, at.z);
      for (float pitch : {0.0f, 45.0f}) {
        cam->transform().SetPosition(eye);
        cam->transform().SetEulerAngles({pitch, glm::degrees(std::atan2(out.x, out.y)), 0});
        presenter_->Present(world);
        const std::string name =
            std::string("far_") + place + "_" + std::to_string(c) + "_" + std::to_string(int(pitch));
        ASSERT_TRUE(presenter_->Screenshot(OutputPath(name)));
        ImageData image = LoadImageFile(OutputPath(name), 3);
        const glm::vec3 ahead = cam->transform().forward();
        const float horizon =
            WorldToPixel(*cam, eye + glm::normalize(glm::vec3(ahead.x, 0, ahead.z)) * 5000.0f).y;
        int gaps = 0, below = 0;
        for (int y = std::max(0, int(horizon) + 3); y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x, ++below) {
            const Rgb p = At(image, x, y);
            gaps += p.r > 245 && p.g < 10 && p.b > 245;
          }
        EXPECT_GT(below, kWidth * kHeight / 3);
        EXPECT_EQ(gaps, 0) << "corner " << c << ", " << pitch << " degrees down: " << name;
      }
    }
    if (water) {
      // From just under the surface, looking up, the water is there too.
      cam->transform().SetPosition(water->position() - glm::vec3(0, 0.5f, 0));
      cam->transform().SetEulerAngles({-45, 0, 0});
      presenter_->Present(world);
      const std::string name = std::string("under_water_") + place;
      ASSERT_TRUE(presenter_->Screenshot(OutputPath(name)));
      ImageData image = LoadImageFile(OutputPath(name), 3);
      int gaps = 0;
      for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
          const Rgb p = At(image, x, y);
          gaps += p.r > 245 && p.g < 10 && p.b > 245;
        }
      EXPECT_EQ(gaps, 0) << "the water seen from below: " << name;
    }
    world.Shutdown();
  }
}

// With the player standing still in any place, what moves there (clouds, a rocking boat,
// a swaying balloon) leaves the sun's shadow map alone: it is drawn again only when the
// slowly turning sun of a place has turned by a step, never frame after frame.
TEST_F(Screenshot, AStillPlayerInEveryPlaceRedrawsNoShadowMapFrameAfterFrame) {
  const std::string assets = std::string(SOLVANE_SOURCE_DIR) + "/assets";
  for (const char* place : {"AutumnDemo1", "AutumnDemo2", "AutumnDemo3", "AutumnDemo4", "AutumnDemo5",
                            "MedievalEnv1", "MedievalEnv4", "TropicalNature1", "QnQ"}) {
    SCOPED_TRACE(place);
    Engine world;
    SceneManager scenes{world, assets};
    Scene* scene = scenes.LoadSceneNow(place);
    ASSERT_NE(scene, nullptr);
    // The player lands on the ground and the first maps are drawn.
    for (int i = 0; i < 20; ++i) {
      world.Step(1.0f / 60);
      presenter_->Present(world);
    }
    int redraws = 0;
    const int frames = 20;
    for (int i = 0; i < frames; ++i) {
      world.Step(1.0f / 60);
      presenter_->Present(world);
      redraws += presenter_->stats().shadowRenders;
    }
    // A third of a second of a sun turning at most 1.5 degrees a second is two quarter-degree steps.
    const SceneNode* sun = scene->FindByPath("Directional Light");
    ASSERT_NE(sun, nullptr);
    const bool sunTurns = sun->GetComponent<SunControl>() != nullptr;
    EXPECT_LE(redraws, sunTurns ? 2 : 0) << "shadow maps drawn in " << frames << " still frames";
    world.Shutdown();
  }
}

// Draw calls are the CPU's cost of a frame on a phone: a stereo frame of any place,
// looking around, stays within 120 calls (both eyes and, when it is drawn again, the
// sun's shadow map), with its trees, grass and ground still culled by area.
TEST_F(Screenshot, AStereoFrameOfEveryPlaceDrawsAtMost120Calls) {
  const std::string assets = std::string(SOLVANE_SOURCE_DIR) + "/assets";
  QualitySettings::Reset();
  presenter_->SetStereo(true);
  for (const char* place : {"AutumnDemo1", "AutumnDemo2", "AutumnDemo3", "AutumnDemo4", "AutumnDemo5",
                            "MedievalEnv1", "MedievalEnv4", "TropicalNature1", "QnQ"}) {
    SCOPED_TRACE(place);
    Engine world;
    SceneManager scenes{world, assets};
    ASSERT_NE(scenes.LoadSceneNow(place), nullptr);
    // Four seconds: the adaptive view distance has opened out to all the place shows.
    for (int i = 0; i < 240; ++i) world.Step(1.0f / 60);
    presenter_->Present(world);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    int most = 0, least = 1 << 30;
    for (int turn = 0; turn < 8; ++turn) {
      cam->transform().Rotate({0, 45, 0}, Space::World);
      world.Step(1.0f / 60);
      presenter_->Present(world);
      most = std::max(most, presenter_->stats().drawCalls);
      least = std::min(least, presenter_->stats().drawCalls);
    }
    EXPECT_LE(most, 120) << "draw calls in the busiest of eight stereo frames";
    EXPECT_GE(least, 8) << "each eye draws its ground, trees, grass and meshes";
    world.Shutdown();
  }
  QualitySettings::SetLevels({{"Test", 1.0f, 2048, 0, 80, true}}, 0);
}

// The shader forms the places draw with are built on the hub's frames, one a frame, so
// that a place's first frame compiles none of them: it is the frame after Play's wait.
TEST_F(Screenshot, APlacesFirstFrameBuildsNoShaderFormTheHubBuiltAhead) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  {
    PresenterOptions o;
    o.window.width = kWidth;
    o.window.height = kHeight;
    o.window.hidden = true;
    o.window.vsync = false;
    o.audio = false;
    GlPresenter fresh(o);  // a window of its own: no form of the other tests is reused
    ASSERT_TRUE(fresh.ok());
    AddCamera();
    for (int i = 0; i < 30; ++i) {
      engine.Step(1.0f / 60);
      fresh.Present(engine);
    }
    Engine world;
    SceneManager scenes{world, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
    ASSERT_NE(scenes.LoadSceneNow("AutumnDemo1"), nullptr);
    world.Step(1.0f / 60);
    fresh.Present(world);
    EXPECT_GT(fresh.stats().triangles, 10000u) << "the place was drawn";
    EXPECT_EQ(fresh.stats().formsBuilt, 0) << "shader forms compiled in the place's first frame";
    world.Shutdown();
  }
  SDL_GL_MakeCurrent(window, context);
}

// Draws a red debug line across the view every frame, as a diagnostic ray would.
class DebugRayProbe : public Behaviour {
  SOLVANE_COMPONENT(DebugRayProbe, Behaviour)
 public:
  void Update() override { DebugDraw::Line({-3, 0, 6}, {3, 0, 6}, {1, 0, 0, 1}); }
};

SOLVANE_REGISTER(DebugRayProbe) {}

TEST_F(Screenshot, DebugLinesAreDrawnOnlyWhenSwitchedOnAndInDepth) {
  Camera* cam = AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  engine.CreateNode("Diagnostics", &scene)->AddComponent<DebugRayProbe>();
  AddMesh(PrimitiveMesh::Box, {2, 0, 4}, Color::White(), 1);  // in front of the line's right part
  // A one-pixel line: red within a pixel of where the point projects.
  auto redAt = [&](const ImageData& image, glm::vec3 world) {
    glm::vec3 s = cam->WorldToScreenPoint(world);
    for (int dy = -1; dy <= 1; ++dy) {
      Rgb p = At(image, int(s.x), image.height - 1 - int(s.y) + dy);
      if (p.r > 200 && p.g < 40 && p.b < 40) return true;
    }
    return false;
  };
  ImageData off = Capture("debug_lines_off");
  EXPECT_FALSE(redAt(off, {-1, 0, 6})) << "off by default";
  presenter_->SetShowDebugLines(true);
  ImageData on = Capture("debug_lines_on");
  presenter_->SetShowDebugLines(false);
  EXPECT_TRUE(redAt(on, {-1, 0, 6}));
  EXPECT_TRUE(redAt(on, {-2, 0, 6}));
  EXPECT_FALSE(redAt(on, {2, 0, 6})) << "hidden behind the box";
  EXPECT_FALSE(redAt(on, {-1, 0.1f, 6})) << "a thin line";
  presenter_->SetStereo(true);
  presenter_->SetShowDebugLines(true);
  ImageData stereo = Capture("debug_lines_stereo");
  presenter_->SetShowDebugLines(false);
  for (int eye = 0; eye < 2; ++eye) {
    int red = 0;
    for (int x = eye * kWidth / 2; x < (eye + 1) * kWidth / 2; ++x)
      for (int y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y) {
        Rgb p = At(stereo, x, y);
        red += p.r > 200 && p.g < 40 && p.b < 40;
      }
    EXPECT_GT(red, 20) << "eye " << eye;
  }
}

}  // namespace
}  // namespace solvane

namespace solvane {
namespace {

// Lines and sprites fade into the fog with distance like the lit meshes do.
TEST_F(Screenshot, LinesAndSpritesAreFoggedLikeMeshes) {
  AddCamera(100);
  RenderSettings::Current().fog = true;
  RenderSettings::Current().fogMode = FogMode::Linear;
  RenderSettings::Current().fogStartDistance = 5;
  RenderSettings::Current().fogEndDistance = 15;
  RenderSettings::Current().fogColor = {0, 0, 1, 1};
  auto* line = engine.CreateNode("Line", &scene)->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.6f;
  line->color = Color::Red();
  SceneNode* sprite = engine.CreateNode("Sprite", &scene);
  sprite->AddComponent<SpriteRenderer>()->color = Color::Red();
  struct Case {
    float distance;
    Rgb expected;
  };
  // Linear fog from 5 to 15 units: all red before 5, half way at 10, all fog colour from 15.
  for (const Case& c : {Case{4, {255, 0, 0}}, Case{10, {128, 0, 127}}, Case{20, {0, 0, 255}}}) {
    line->positions = {{-3, -0.6f, c.distance}, {3, -0.6f, c.distance}};
    sprite->transform().SetPosition({0, 0.6f, c.distance});
    sprite->transform().SetLocalScale(glm::vec3(c.distance * 0.1f));
    ImageData image = Capture("fogged_unlit");
    const Camera* cam = Camera::main();
    for (glm::vec3 at : {glm::vec3(0, -0.6f, c.distance), glm::vec3(0, 0.6f, c.distance)}) {
      Rgb p = AtWorld(image, *cam, at);
      EXPECT_NEAR(p.r, c.expected.r, 4) << "at " << c.distance << (at.y < 0 ? " the line" : " the sprite");
      EXPECT_NEAR(p.b, c.expected.b, 4) << "at " << c.distance << (at.y < 0 ? " the line" : " the sprite");
    }
  }
}

// The stereo view of a scene with no world (the hub) stands its panel on a floor
// under a sky, with a hint of how to press.
TEST_F(Screenshot, StereoHubPanelStandsOnAFloorUnderASky) {
  Camera* cam = AddCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  RenderSettings::Current().skyColor = {0.2f, 0.4f, 0.8f, 1};
  auto canvasNode = SceneNode::CreateDetached("Canvas");
  canvasNode->AddComponent<ui::Canvas>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto button = SceneNode::CreateDetached("Button");
  button->AddComponent<ui::RectTransform>()->sizeDelta = {100, 60};
  button->AddComponent<ui::Image>()->color = {1, 0.5f, 0, 1};
  engine.Attach(std::move(button), *canvas);
  presenter_->SetStereo(true);
  ImageData image = Capture("hub_world_stereo");
  for (int eye = 0; eye < 2; ++eye) {
    const int cx = kWidth / 4 + eye * kWidth / 2;
    const Rgb sky = At(image, cx, kHeight / 2 - 60), floor = At(image, cx, kHeight / 2 + 38);
    EXPECT_GT(sky.b, sky.r + 80) << "eye " << eye << ": blue sky above";
    EXPECT_LT(std::abs(floor.r - floor.b), 40) << "eye " << eye << ": grey floor below";
    EXPECT_GT(floor.brightness(), 150) << "eye " << eye;
    // The hint: light glyphs on a dark strip low in each eye.
    int glyphs = 0;
    for (int y = kHeight / 2 + 30; y < kHeight - 10; ++y)
      for (int x = eye * kWidth / 2; x < (eye + 1) * kWidth / 2; ++x)
        glyphs += At(image, x, y).brightness() > 650;
    EXPECT_GT(glyphs, 20) << "eye " << eye << ": the hint";
  }
}

// The quality level's multisampling reaches the eye buffers: a slanted edge
// gets its in-between shades from the samples, not only from the lens's filtering.
TEST_F(Screenshot, StereoAntiAliasingFollowsTheQualityLevel) {
  AddCamera();
  RenderSettings::Current().ambientLight = Color::White();
  SceneNode* box = AddMesh(PrimitiveMesh::Box, {0, 0, 5}, Color::Red(), 1.5f);
  box->transform().SetEulerAngles({0, 0, 17});
  presenter_->SetStereo(true);
  auto softEdges = [&](int samples) {
    QualityLevel level{"Stereo", 1.0f, 1024, 0, 80, false};
    level.stereoAntiAliasing = samples;
    QualitySettings::SetLevels({level}, 0);
    ImageData image = Capture("stereo_aa_" + std::to_string(samples));
    int soft = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth / 2; ++x) {
        const Rgb p = At(image, x, y);
        soft += p.g < 30 && p.r > 40 && p.r < 215;
      }
    return soft;
  };
  const int plain = softEdges(0), smoothed = softEdges(4);
  EXPECT_GT(smoothed, plain * 5 / 4) << "4 samples: " << smoothed << ", none: " << plain;
}

// A red box 45 degrees above the lens axis lands where the chosen profile's lens
// puts it: the screen tangent that its distortion maps to tan 45, measured in its
// screen's tangents. Two profiles put it at rows far enough apart to tell.
TEST_F(Screenshot, StereoDistortionFollowsTheChosenViewerProfile) {
  solvane::testing::TempDir dir;
  viewer::Viewer& v = viewer::Viewer::Shared();
  AddCamera(100);
  RenderSettings::Current().ambientLight = Color::White();
  AddMesh(PrimitiveMesh::Box, {0, 10, 10}, Color::Red(), 0.6f);
  presenter_->SetStereo(true);
  auto expectedRow = [&](const viewer::ViewerProfile& p) {
    const viewer::ScreenMetres screen = viewer::PhoneScreen(p, kWidth, kHeight, Screen::State().dpi);
    const viewer::EyeLens lens = viewer::LensFor(p, screen, 0);
    const float s = viewer::UndistortTan(p, 1.0f);
    return int(std::lround(float(kHeight) * (1 - lens.centre.y - s / lens.screenTan.y)));
  };
  std::vector<int> rows;
  for (size_t profile : {size_t(0), size_t(2)}) {
    v.Reset();
    v.SetProfilePath(dir / "viewer_profile.json");
    v.ScanDeviceParams();
    ASSERT_TRUE(v.FinishScan(profile));
    v.ReloadDeviceParams();
    ASSERT_EQ(v.deviceParams(), viewer::BuiltInProfiles()[profile]);
    ImageData image = Capture("stereo_profile_" + std::to_string(profile));
    const int row = expectedRow(v.deviceParams());
    rows.push_back(row);
    for (int eye = 0; eye < 2; ++eye) {
      const int cx = kWidth / 4 + eye * kWidth / 2;
      for (int dy : {-1, 0, 1}) {
        Rgb p = At(image, cx, row + dy);
        EXPECT_GT(p.r, 200) << "profile " << profile << ", eye " << eye << ": the box at row " << row + dy;
        EXPECT_LT(p.g, 60);
      }
    }
  }
  EXPECT_GT(std::abs(rows[0] - rows[1]), 12) << "the two lenses differ";
  v.Reset();
}

// In stereo the grass follows the head, not each eye: a head on a cell's edge,
// its eyes in two cells, lays the grass out once and keeps it while it stays.
TEST_F(Screenshot, GrassIsLaidOutOncePerHeadCellNotPerEye) {
  Camera* cam = AddCamera(200);
  Terrain* terrain = AddGrassField(100);
  terrain->detailObjectDistance = 10;
  cam->transform().SetPosition({10 * kDetailCellSize, 1.5f, 50});  // on the edge between two cells
  presenter_->SetStereo(true);
  std::vector<int> rebuilds;
  for (int frame = 0; frame < 4; ++frame) {
    Capture("grass_stereo");
    rebuilds.push_back(presenter_->stats().grassRebuilds);
  }
  EXPECT_EQ(rebuilds, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_GT(presenter_->stats().grassInstances, 0u);
  // Stepping into the next cell lays it out again, once.
  cam->transform().SetPosition({10 * kDetailCellSize + 0.5f * kDetailCellSize, 1.5f, 50 + kDetailCellSize});
  Capture("grass_stereo");
  EXPECT_EQ(presenter_->stats().grassRebuilds, 1);
}

// Distant trees: past the quality level's card distance a tree is drawn as its
// card (baked from its prototype), showing the crown where its mesh did.
TEST_F(Screenshot, TreesTurnToCardsPastTheQualityLevelsDistance) {
  Camera* cam = AddCamera(200);
  cam->fieldOfView = 20;
  cam->transform().SetPosition({0, 4, 0});
  AddSun({0.3f, -1, 0.6f});
  SceneNode* t = engine.CreateNode("Terrain", &scene);
  t->transform().SetPosition({-100, 0, -10});
  Terrain* terrain = t->AddComponent<Terrain>();
  terrain->size = {200, 0.0f, 200};
  terrain->color = terrain->steepColor = {0.3f, 0.6f, 0.2f, 1};
  terrain->treePrototypes = {TreePrototype{}};
  terrain->treePrototypes[0].crownColor = {0, 0, 1, 1};
  terrain->AddTreeInstance({{100, 0, 70}});  // 60 units ahead
  struct Seen {
    size_t meshes, cards;
    int crownPixels;
  };
  auto render = [&](QualityLevel level) {
    level.shadows = false;
    level.antiAliasing = 0;
    level.resolutionScale = 1;
    QualitySettings::SetLevels({level}, 0);
    ImageData image = Capture("tree_card");
    int crown = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        Rgb p = At(image, x, y);
        if (p.b > p.r + 60 && p.b > p.g + 60) ++crown;
      }
    return Seen{presenter_->stats().treeInstances, presenter_->stats().impostors, crown};
  };
  const std::map<std::string, bool> cardAt60 = {{"Very Low", true}, {"Low", true},        {"Medium", true},
                                                {"High", false},    {"Very High", false}, {"Ultra", false}};
  const Seen mesh = render(QualitySettings::DefaultLevels().back());
  ASSERT_GT(mesh.crownPixels, 100);
  for (const QualityLevel& level : QualitySettings::DefaultLevels()) {
    SCOPED_TRACE(level.name);
    const Seen seen = render(level);
    if (cardAt60.at(level.name)) {
      EXPECT_EQ(seen.meshes, 0u);
      EXPECT_EQ(seen.cards, 1u);
    } else {
      EXPECT_GT(seen.meshes, 0u);
      EXPECT_EQ(seen.cards, 0u);
    }
    EXPECT_NEAR(seen.crownPixels, mesh.crownPixels, mesh.crownPixels * 0.35) << "the crown shows either way";
  }
  // Across the switch both are drawn, each dithered where the other is not: the crown stays whole.
  QualityLevel between = QualitySettings::DefaultLevels().back();
  between.impostorDistance = 57;
  const Seen fading = render(between);
  EXPECT_GT(fading.meshes, 0u);
  EXPECT_EQ(fading.cards, 1u);
  EXPECT_NEAR(fading.crownPixels, mesh.crownPixels, mesh.crownPixels * 0.25);
}

// The tree distance holds tree by tree: of two trees in one area, the one
// inside the distance is drawn and the one past it is not.
TEST_F(Screenshot, TreeDistanceIsKeptPerTreeNotPerArea) {
  Camera* cam = AddCamera(200);
  cam->fieldOfView = 20;
  cam->transform().SetPosition({0, 4, 0});
  RenderSettings::Current().ambientLight = Color::White();
  SceneNode* t = engine.CreateNode("Terrain", &scene);
  t->transform().SetPosition({-100, 0, -10});
  Terrain* terrain = t->AddComponent<Terrain>();
  terrain->size = {200, 0.0f, 200};
  terrain->color = terrain->steepColor = {0.3f, 0.6f, 0.2f, 1};
  terrain->treePrototypes = {TreePrototype{}};
  terrain->treePrototypes[0].crownColor = {0, 0, 1, 1};
  terrain->treeDistance = 54;
  const glm::vec3 near(2, 0, 44), far(6, 0, 58);  // both in the same 32-unit square
  for (glm::vec3 at : {near, far}) terrain->AddTreeInstance({at - t->transform().position()});
  ImageData image = Capture("tree_distance");
  const glm::vec3 crown(0, terrain->treePrototypes[0].crownHeight, 0);
  EXPECT_GT(AtWorld(image, *cam, near + crown).b, 150) << "the tree inside the distance";
  EXPECT_LT(AtWorld(image, *cam, far + crown).b, 100) << "the tree past the distance";
}

// The ground's patches take coarser steps with distance; where steps change the
// edges meet, so the clear colour never shows through the ground.
TEST_F(Screenshot, GroundOfMixedPatchStepsShowsNoGaps) {
  Camera* cam = AddCamera(1000);
  cam->backgroundColor = {1, 0, 1, 1};
  cam->fieldOfView = 70;
  cam->transform().SetPosition({200, 80, 20});
  cam->transform().SetEulerAngles({55, 0, 0});
  AddSun({0.3f, -1, 0.6f});
  SceneNode* t = engine.CreateNode("Terrain", &scene);
  Terrain* terrain = t->AddComponent<Terrain>();
  terrain->size = {400, 60, 400};
  terrain->heightmapResolution = 129;
  terrain->seed = 5;
  terrain->noiseScale = 0.03f;
  terrain->GenerateFromNoise();
  QualityLevel level{"Test", 1.0f, 2048, 0, 80, false};
  level.terrainDetailDistance = 8;  // steps from 1 to 16 across the view
  QualitySettings::SetLevels({level}, 0);
  ImageData image = Capture("ground_patches");
  int clear = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      Rgb p = At(image, x, y);
      if (p.r > 200 && p.g < 60 && p.b > 200) ++clear;
    }
  EXPECT_EQ(clear, 0) << "pixels of the clear colour between the patches";
  EXPECT_GT(presenter_->stats().groundRebuilds, 0);
  EXPECT_LT(presenter_->stats().triangles, size_t(128 * 128 * 2) / 2) << "far patches are coarser";
}

// Far clumps cost as much to set up as near ones for a few pixels: the quality
// level thins the grass from 30 % of its distance to its edge share at the edge.
TEST_F(Screenshot, GrassThinsTowardsTheEdgeOfItsDistanceByTheQualityLevel) {
  Camera* cam = AddCamera(500);
  Terrain* terrain = AddGrassField(200);
  terrain->detailObjectDistance = 20;
  cam->transform().SetPosition({100, 1.5f, 100});
  cam->transform().SetEulerAngles({90, 0, 0});
  cam->fieldOfView = 170;
  auto grass = [&](float edge, float distance) {
    QualityLevel level{"Test", 1.0f, 1024, 0, 80, false};
    level.detailEdgeDensity = edge;
    QualitySettings::SetLevels({level}, 0);
    terrain->detailObjectDistance = distance;
    Capture("grass_edge");
    return double(presenter_->stats().grassInstances);
  };
  const double full = grass(1, 20);
  // Kept: all within 0.3 of the distance, then falling linearly to 0.3 at the edge.
  EXPECT_NEAR(grass(0.3f, 20) / full, 0.62, 0.04);
  EXPECT_NEAR(grass(0, 20) / full, 0.46, 0.04);
  EXPECT_NEAR(grass(0, 6) / grass(1, 6), grass(0, 20) / full, 0.05)
      << "the thinning scales with the distance";
}

TEST(DetailCell, CellsAreFloorDividedSquaresOfTheCellSize) {
  struct Case {
    glm::vec3 local;
    glm::ivec2 cell;
  };
  const float c = kDetailCellSize;
  for (const Case& k :
       {Case{{0, 5, 0}, {0, 0}}, Case{{c - 0.001f, 0, c * 3.5f}, {0, 3}}, Case{{c, 0, 0}, {1, 0}},
        Case{{-0.001f, 0, -c}, {-1, -1}}, Case{{-c - 0.5f, 0, 0.5f}, {-2, 0}}})
    EXPECT_EQ(DetailCellAt(k.local), k.cell) << k.local.x << ", " << k.local.z;
}

}  // namespace
}  // namespace solvane
