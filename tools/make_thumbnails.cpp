// Renders the shop's card pictures and the hub's backdrop from the scenes
// themselves, one frame each, with the game's own renderer in a hidden window:
//   solvane_make_thumbnails --assets DIR --views FILE --out DIR
// The views file names, per picture, the scene, the viewpoint and the size
// (tools/thumbnail_views.json). Every app of the start scene's catalogue must
// have a view: a catalogue entry without one stops the build. Without any
// OpenGL (no display, no Xvfb, no GL 3.3) nothing is written and the tool says
// so once: the hub then shows its glyphs.
//
// The pictures are the same bytes on every run on one machine: a fixed seed,
// a fixed frame length, a fixed count of frames from the scene's start and
// no clock.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/canvas.h"

namespace solvane {
namespace {

struct View {
  std::string picture;  // the file name, without ".png"
  std::string scene;
  glm::vec3 position{0};
  glm::vec3 rotation{0};          // euler degrees
  bool ownCamera = true;          // no position given: the scene's own start view
  int width = 256, height = 176;  // the shape of a card's picture
  float seconds = 0;              // of game time before the frame, for what a scene places after its start
};

// The services a scene's behaviours expect beside the engine, in memory only:
// nothing is written into a player's data folder.
struct Services {
  explicit Services(Engine& engine)
      : ads(engine), consent(engine, consent::Settings{}, {}), analytics(analytics::Options{{}, {}, {}}) {
    input::Input::Bind(engine);
  }
  ads::Network ads;
  consent::Service consent;
  analytics::Service analytics;
};

bool ReadJson(const std::string& path, nlohmann::json& out) {
  std::ifstream in(path);
  if (!in) {
    Log::Error("thumbnails: cannot read '{}'", path);
    return false;
  }
  out = nlohmann::json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    Log::Error("thumbnails: '{}' is not JSON", path);
    return false;
  }
  return true;
}

glm::vec3 Vec3(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

bool ReadViews(const std::string& path, std::vector<View>& views) {
  nlohmann::json j;
  if (!ReadJson(path, j)) return false;
  try {
    for (const auto& [name, v] : j.at("views").items()) {
      View view;
      view.picture = name;
      view.scene = v.at("scene").get<std::string>();
      if (v.contains("position")) {
        view.position = Vec3(v.at("position"));
        view.rotation = Vec3(v.at("rotation"));
        view.ownCamera = false;
      }
      view.seconds = v.value("seconds", 0.0f);
      if (v.contains("size")) {
        view.width = v.at("size").at(0).get<int>();
        view.height = v.at("size").at(1).get<int>();
      }
      views.push_back(view);
    }
  } catch (const nlohmann::json::exception& e) {
    Log::Error("thumbnails: '{}': {}", path, e.what());
    return false;
  }
  return true;
}

// The pictures the start scene's catalogue names ("AppIcon" of each app).
bool CataloguePictures(const std::string& startScene, std::vector<std::string>& pictures) {
  nlohmann::json j;
  if (!ReadJson(startScene, j)) return false;
  for (const auto& node : j.at("nodes")) {
    if (node.value("name", "") != "StartSceneManager") continue;
    for (const auto& c : node.at("components")) {
      if (c.value("type", "") != "StartSceneManager") continue;
      for (const auto& app : c.at("fields").at("appList"))
        pictures.push_back(app.at("AppIcon").get<std::string>());
    }
  }
  return true;
}

// The scene's controls and signs (its canvases, on the screen or in the
// world) are not part of the place's picture.
void HideCanvases(Engine& engine) {
  std::vector<SceneNode*> canvases;
  engine.ForEachNode(false, [&](SceneNode& n) {
    if (n.GetComponent<ui::Canvas>()) canvases.push_back(&n);
    return true;
  });
  for (SceneNode* n : canvases) n->SetActive(false);
}

bool Render(GlPresenter& presenter, const std::string& assets, const View& view, const std::string& out) {
  SetGlobalSeed(1);
  Engine engine;
  Services services(engine);
  SceneManager scenes(engine, assets);
  if (!scenes.LoadSceneNow(view.scene)) {
    Log::Error("thumbnails: cannot load the scene '{}' for '{}'", view.scene, view.picture);
    return false;
  }
  const int frames = 2 + int(view.seconds * 60);
  for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60);
  HideCanvases(engine);
  Camera* camera = Camera::main();
  if (!camera) {
    Log::Error("thumbnails: the scene '{}' has no main camera", view.scene);
    return false;
  }
  if (!view.ownCamera) camera->transform().SetPositionAndRotation(view.position, EulerToQuat(view.rotation));
  presenter.ResizeWindow(view.width, view.height);
  presenter.Present(engine);
  return presenter.Screenshot(out);
}

int Run(int argc, char** argv) {
  // The scenes' own lines while they load and run are not the build's business.
  Log::SetStderrLevel(LogLevel::Warning);
  std::string assets, viewsPath, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--assets")) {
      assets = argv[i + 1];
    } else if (!std::strcmp(argv[i], "--views")) {
      viewsPath = argv[i + 1];
    } else if (!std::strcmp(argv[i], "--out")) {
      out = argv[i + 1];
    } else {
      Log::Error("thumbnails: unknown option '{}'", argv[i]);
      return 2;
    }
  }
  if (assets.empty() || viewsPath.empty() || out.empty()) {
    Log::Error("thumbnails: usage: solvane_make_thumbnails --assets DIR --views FILE --out DIR");
    return 2;
  }
  std::vector<View> views;
  std::vector<std::string> catalogue;
  if (!ReadViews(viewsPath, views) || !CataloguePictures(assets + "/scenes/Start.json", catalogue)) return 1;
  std::set<std::string> viewed;
  for (const View& v : views) viewed.insert("thumbnails/" + v.picture + ".png");
  bool complete = true;
  for (const std::string& picture : catalogue) {
    if (viewed.count(picture)) continue;
    Log::Error("thumbnails: the catalogue's picture '{}' has no view in '{}'", picture, viewsPath);
    complete = false;
  }
  if (!complete) return 1;

  SetAssetsRoot(assets);
  std::string why;
  if (!EnsureDisplay(&why)) {
    Log::Warning("thumbnails: no pictures rendered ({}): the shop shows its glyphs", why);
    return 0;
  }
  PresenterOptions options;
  options.window.hidden = true;
  options.window.vsync = false;
  options.window.resizable = false;
  options.window.width = 256;
  options.window.height = 176;
  options.showFrameTime = false;
  options.audio = false;
  GlPresenter presenter(options);
  if (!presenter.ok()) {
    Log::Warning("thumbnails: no pictures rendered (no OpenGL 3.3 context): the shop shows its glyphs");
    return 0;
  }
  QualitySettings::SetQualityLevel(3);  // "High": the sun's soft shadows and smooth edges
  std::filesystem::create_directories(out + "/thumbnails");
  bool ok = true;
  for (const View& v : views)
    ok = Render(presenter, assets, v, out + "/thumbnails/" + v.picture + ".png") && ok;
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace solvane

int main(int argc, char** argv) { return solvane::Run(argc, argv); }
