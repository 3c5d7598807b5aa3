#include "platform/ui/draw_list.h"

#include <algorithm>

namespace solvane::ui {

std::vector<DrawItem> BuildDrawList(const Engine& engine, std::optional<glm::vec3> eye) {
  std::vector<Canvas*> canvases;
  engine.ForEachNode(false, [&](SceneNode& n) {
    auto* canvas = n.GetComponent<Canvas>();
    if (canvas && canvas->enabled() && RootCanvasNodeOf(n) == &n) canvases.push_back(canvas);
    return true;
  });
  auto distance = [&](const Canvas* c) { return eye ? glm::length(c->transform().position() - *eye) : 0.0f; };
  std::stable_sort(canvases.begin(), canvases.end(), [&](const Canvas* a, const Canvas* b) {
    const bool aOverlay = a->renderMode != RenderMode::WorldSpace;
    const bool bOverlay = b->renderMode != RenderMode::WorldSpace;
    if (aOverlay != bOverlay) return !aOverlay;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return !aOverlay && distance(a) > distance(b);
  });
  std::vector<DrawItem> out;
  for (const Canvas* canvas : canvases) {
    const bool world = canvas->renderMode == RenderMode::WorldSpace;
    const glm::mat4 toWorld = world ? canvas->node().transform().localToWorldMatrix() : glm::mat4(1);
    canvas->node().Visit(false, [&](const SceneNode& n) {
      for (const Graphic* g : n.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, canvas, ScreenRectOf(n), toWorld});
      return true;
    });
  }
  return out;
}

}  // namespace solvane::ui
