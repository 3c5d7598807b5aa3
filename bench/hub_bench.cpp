// The on-screen log: the cost of adding a line early and late in a long log,
// and whole frames drawn with the log shown, at its start and at 10,000 lines.

#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <string>

#include "bench/compare.h"
#include "bench/presenter.h"
#include "frontend/render/gl_presenter.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/text.h"
#include "vr/debug_log_component.h"

namespace solvane {
namespace {

// The log stays flat: a line or a frame late in the log at most twice one at its start.
constexpr double kLogGoal = 2.0;

std::string LogLine(int i) {
  return "StartSceneManager: a line of the on-screen log, number " + std::to_string(i);
}

// The start scene's log panel: a screen canvas scaled from 1280x720, the dark
// panel over most of the screen, its label of 16-unit lines from the bottom left.
Json LogPanelScene() {
  auto rect = [](Json min, Json max, Json size) {
    return Json{
        {"type", "RectTransform"},
        {"fields",
         {{"anchorMin", min}, {"anchorMax", max}, {"anchoredPosition", {0, 0}}, {"sizeDelta", size}}}};
  };
  Json output = {{"name", "Output"},
                 {"components",
                  {rect({0, 0}, {1, 1}, {-24, -24}),
                   {{"type", "Text"},
                    {"fields",
                     {{"text", ""},
                      {"fontSize", 16},
                      {"color", "#B9F6CA"},
                      {"alignment", "LowerLeft"},
                      {"font", "Arial.ttf"},
                      {"raycastTarget", false}}}}}}};
  Json panel = {
      {"name", "DebugLog"},
      {"components",
       {rect({0, 0}, {1, 1}, {-40, -160}),
        {{"type", "Image"}, {"fields", {{"color", "#000000B0"}}}},
        {{"type", "DebugLogComponent"}, {"fields", {{"LogOutput", {{"node", "Canvas/DebugLog/Output"}}}}}}}},
      {"children", {output}}};
  Json canvas = {{"name", "Canvas"},
                 {"components",
                  {{{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}}}},
                   {{"type", "CanvasScaler"},
                    {"fields",
                     {{"uiScaleMode", "ScaleWithScreenSize"},
                      {"referenceResolution", {1280, 720}},
                      {"matchWidthOrHeight", 0.5}}}}}},
                 {"children", {panel}}};
  return Json{{"nodes", {canvas}}};
}

// An engine with the log panel shown and `lines` lines in the log.
struct LogWorld {
  explicit LogWorld(int lines) {
    Scene& scene = engine.CreateScene("Start", 0);
    SceneBuilder builder(engine, "scenes/Bench.json", LogPanelScene());
    builder.Step(INT_MAX);
    for (auto& root : builder.TakeRoots()) engine.Attach(std::move(root), scene);
    engine.Step(1.0f / 60);  // its start hides the panel
    log = engine.FindObjectOfType<DebugLogComponent>(true);
    log->ToggleLogVisibility();
    for (int i = 0; i < lines; ++i) log->AddLog(LogLine(i));
    next = lines;
  }
  // One frame of play in which one more line arrives.
  void Frame(GlPresenter& presenter) {
    log->AddLog(LogLine(next++));
    engine.Step(1.0f / 60);
    presenter.Present(engine);
  }
  Engine engine;
  DebugLogComponent* log = nullptr;
  int next = 0;
};

void BM_DebugLogFrameAsTheLogGrows(benchmark::State& state) {
  std::string why;
  GlPresenter* presenter = bench::SharedPresenter(&why);
  if (!presenter) {
    state.SkipWithError(("log frame benchmark skipped: " + why).c_str());
    return;
  }
  Log::SetStderrEnabled(false);
  presenter->SetStereo(false);
  constexpr int kFrames = 20;
  bench::Comparison cmp;
  // One log at a time (behaviours reach the current engine), the two alternating.
  for (auto _ : state) {
    double ns = 0;
    {
      LogWorld start(0);
      start.Frame(*presenter);  // warm-up: glyphs and uploads
      for (int f = 0; f < kFrames; ++f) ns += cmp.Baseline([&] { start.Frame(*presenter); });
    }
    {
      LogWorld full(10000);
      full.Frame(*presenter);
      for (int f = 0; f < kFrames; ++f) ns += cmp.Cost([&] { full.Frame(*presenter); });
    }
    state.SetIterationTime(ns / 1e9);
  }
  cmp.Report(state, kLogGoal, "lines10k_frame", "start_frame");
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_DebugLogFrameAsTheLogGrows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 lines added with the panel hidden: the cost of a line among the
// first 10,000 against one among the last 10,000.
void BM_DebugLogLineCostAsTheLogGrows(benchmark::State& state) {
  constexpr int kLines = 100000, kWindow = 10000;
  Log::SetStderrEnabled(false);
  bench::Comparison cmp;
  for (auto _ : state) {
    LogWorld world(0);
    world.log->ToggleLogVisibility();
    int i = 0;
    double ns = cmp.Baseline(
        [&] {
          for (; i < kWindow; ++i) world.log->AddLog(LogLine(i));
        },
        kWindow);
    for (; i < kLines - kWindow; ++i) world.log->AddLog(LogLine(i));
    ns += cmp.Cost(
        [&] {
          for (; i < kLines; ++i) world.log->AddLog(LogLine(i));
        },
        kWindow);
    state.SetIterationTime(ns / 1e9);
  }
  cmp.Report(state, kLogGoal, "last10k_line", "first10k_line");
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_DebugLogLineCostAsTheLogGrows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace solvane
