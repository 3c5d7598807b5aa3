// Builds the demo environment in code, shows it (or renders it offscreen)
// and writes screenshots: flat, then stereo.
//   solvane_render_demo [--offscreen] [--out DIR] [--frames N] [--trees N] [--size UNITS]
// In the window: V switches between flat and stereo.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/render_demo_scene.h"
#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

// Returns 0 when both screenshots were written, 1 when the display, the presenter or a screenshot
// failed, and 2 for a bad option.
int main(int argc, char** argv) {
  using namespace solvane;
  bool offscreen = false;
  std::string out = ".";
  int frames = 3;
  DemoSceneOptions sceneOptions;
  sceneOptions.trees = 1500;
  for (int i = 1; i < argc; ++i) {
    // An option that takes a value but comes last fails this test and ends up reported as unknown.
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--offscreen")) {
      offscreen = true;
    } else if (!std::strcmp(argv[i], "--out") && more) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--frames") && more) {
      // atoi yields 0 for text that is not a number, so the lower bound turns that into one frame.
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--trees") && more) {
      sceneOptions.trees = std::max(0, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--size") && more) {
      sceneOptions.terrainSize = std::max(40.0f, float(std::atof(argv[++i])));
    } else {
      Log::Error("render demo: unknown option '{}'", argv[i]);
      return 2;
    }
  }
  std::string why;
  if (!EnsureDisplay(&why)) {
    Log::Error("render demo: {}", why);
    return 1;
  }
  PresenterOptions options = DefaultPresenterOptions();
  options.window.hidden = offscreen;
  options.window.title = "Solvane render demo";
  GlPresenter presenter(options);
  if (!presenter.ok()) return 1;
  presenter.SetUiDrawer([](UiContext& ui) {
    // Placed from the right edge: at a width of 1280 the box runs from 950 to 1264, leaving a
    // margin of 16.
    ui.batch.Quad({ui.width - 330.0f, 16, 314, 52}, Color{0, 0, 0, 0.45f});
    ui.batch.Text(ui.font, ui.fontAtlas, "Zażółć gęślą jaźń", ui.width - 318.0f, 24, 34, Color::White());
  });
  presenter.SetEventCallback([&](const WindowEvent& e) {
    // Only the press counts; reacting to the release as well would switch straight back.
    if (e.type == WindowEvent::Type::Key && e.down && e.name == "V") presenter.SetStereo(!presenter.stereo());
    if (e.type == WindowEvent::Type::Button) Log::Info("control: {}", e.name);
  });

  Engine engine;
  Scene& scene = engine.CreateScene("Demo", 0);
  BuildDemoScene(engine, scene, sceneOptions);

  // The frame count limits offscreen runs only. A window stays open until PumpEvents returns
  // false, and the screenshots are taken after that.
  for (int i = 0; i < frames || !offscreen; ++i) {
    if (!presenter.PumpEvents()) break;
    engine.Step(1.0f / 60.0f);
    presenter.Present(engine);
    if (offscreen && i == frames - 1) break;
  }
  bool ok = presenter.Screenshot(out + "/render_demo_flat.png");
  presenter.SetStereo(true);
  // The new mode needs a frame of its own before the capture. No Step comes between, so the scene
  // has not advanced since the flat picture.
  presenter.Present(engine);
  // The call stands before the && so that the stereo picture is attempted even when the flat one
  // failed.
  ok = presenter.Screenshot(out + "/render_demo_stereo.png") && ok;
  return ok ? 0 : 1;
}
