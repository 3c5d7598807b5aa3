/*
 * Flattens the shown graphics of all root canvases into one list, in the order they are to be
 * drawn. Canvases are sorted first, then each one's tree is visited in turn, so graphics of
 * different canvases never interleave.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/ui/scroll_view.h"

namespace solvane::ui {

bool IsHeadLocked(const Canvas& canvas) {
  if (canvas.renderMode != RenderMode::WorldSpace) return false;
  // The walk includes the canvas's own node.
  for (const SceneNode* n = &canvas.node(); n; n = n->parent())
    if (n->GetComponent<Camera>()) return true;
  return false;
}

std::vector<DrawItem> BuildDrawList(const Engine& engine, std::optional<glm::vec3> eye) {
  const std::vector<Canvas*> canvases = RootCanvases(engine);
  auto distance = [&](const Canvas* c) { return eye ? glm::length(c->transform().position() - *eye) : 0.0f; };
  // In the world, then head-locked, then over the screen.
  auto layer = [](const Canvas* c) {
    return c->renderMode != RenderMode::WorldSpace ? 2 : IsHeadLocked(*c) ? 1 : 0;
  };
  std::vector<std::pair<Canvas*, int>> sorted;
  // The layer is worked out once per canvas, which spares the sort repeated walks up the parents.
  for (Canvas* c : canvases) sorted.push_back({c, layer(c)});
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second < b.second;
    if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
    // Farther canvases come first so that nearer ones cover them, but only at equal sortingOrder.
    // Without an eye the distances are all 0, and the stable sort keeps hierarchy order.
    return a.second < 2 && distance(a.first) > distance(b.first);
  });
  std::vector<DrawItem> out;
  for (const auto& entry : sorted) {
    // Named copies: a lambda may not capture a structured binding before C++20's last compilers.
    const Canvas* canvas = entry.first;
    const int kind = entry.second;
    const bool world = kind < 2;
    // Screen canvases already have their rectangles in pixels, so they get the identity.
    const glm::mat4 toWorld = world ? canvas->node().transform().localToWorldMatrix() : glm::mat4(1);
    VisitShown(canvas->node(), [&](const SceneNode& n, const Rect& rect, const std::optional<Rect>& clip) {
      // Drops nodes lying wholly outside their clip rectangle.
      if (clip && !Overlaps(rect, *clip)) return;
      for (const auto& c : n.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled())
          out.push_back({g, canvas, rect, toWorld, kind == 1, clip});
    });
  }
  return out;
}

}  // namespace solvane::ui
