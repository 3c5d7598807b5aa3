/*
 * Times two pieces of UI work on their own: laying out a long text and finding what lies under a
 * screen point. Both build their input before the timed loop, so only the layout or raycast call
 * is measured.
 */
#include <benchmark/benchmark.h>

#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/text/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

using namespace solvane;

void BM_LayoutParagraph(benchmark::State& state) {
  auto font = ui::Font::Get("Arial.ttf");
  ui::TextRun run;
  run.size = 24;
  // Twenty copies make one long run, with letters outside ASCII among them.
  for (int i = 0; i < 20; ++i) run.text += "Dostępne monety ustawione na wartość 12. ";
  ui::LayoutSettings s;
  s.rect = ui::Rect{{0, 0}, {400, 1000}};
  s.alignment = ui::TextAnchor::MiddleCenter;
  for (auto _ : state) benchmark::DoNotOptimize(ui::LayoutText(*font, {run}, s));
}
BENCHMARK(BM_LayoutParagraph);

// A raycast through a canvas of `range` overlapping images, as each click does.
void BM_RaycastCanvas(benchmark::State& state) {
  Engine engine;
  Scene& scene = engine.CreateScene("Bench", 0);
  auto canvas = SceneNode::CreateDetached("Canvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::GraphicRaycaster>();
  // Attach takes over the canvas node, so the images are added through the pointer it returns.
  SceneNode* root = engine.Attach(std::move(canvas), scene);
  for (int i = 0; i < state.range(0); ++i) {
    auto n = SceneNode::CreateDetached("Image");
    // Twenty images a row, 10 units apart: image 49 has column 9 and row 2, so it sits at (90,
    // 20).
    n->AddComponent<ui::RectTransform>()->anchoredPosition = {float(i % 20) * 10, float(i / 20) * 10};
    n->AddComponent<ui::Image>();
    engine.Attach(std::move(n), *root);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui::RaycastAll(engine, {640, 360}));
}
BENCHMARK(BM_RaycastCanvas)->Arg(50)->Arg(500);

}  // namespace
