#pragma once
// A scene with a screen of known size, an event system and helpers that build
// canvases, panels and buttons in code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane {
// Colours print as text in failures.
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.ToHex(); }
}  // namespace solvane

namespace solvane::test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Screen::State();
    Screen::State().width = 800;
    Screen::State().height = 600;
    input::Input::Reset();
    events = engine.CreateNode("EventSystem", &scene)->AddComponent<ui::EventSystem>();
  }
  void TearDown() override {
    Screen::State() = saved_;
    input::Input::Reset();
  }

  // A screen-space canvas that pointers hit.
  SceneNode* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto n = SceneNode::CreateDetached(name);
    n->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
    n->AddComponent<ui::CanvasScaler>();
    n->AddComponent<ui::GraphicRaycaster>();
    return engine.Attach(std::move(n), scene);
  }

  // A node centred at `centre` (canvas units from the parent's centre) of `size`, with an image.
  SceneNode* MakeBox(SceneNode& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                     bool withImage = true) {
    auto n = SceneNode::CreateDetached(name);
    auto* rt = n->AddComponent<ui::RectTransform>();
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    if (withImage) n->AddComponent<ui::Image>();
    return engine.Attach(std::move(n), parent);
  }

  // A button with an image and a child label; each click appends its name to `clicks`.
  ui::Button* MakeButton(SceneNode& parent, const std::string& name, glm::vec2 centre,
                         glm::vec2 size = {160, 40}, const std::string& label = {}) {
    SceneNode* n = MakeBox(parent, name, centre, size);
    auto* b = n->AddComponent<ui::Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    auto l = SceneNode::CreateDetached("Text");
    l->AddComponent<ui::RectTransform>()->SetStretch();
    auto* t = l->AddComponent<ui::Text>();
    t->text = label.empty() ? name : label;
    t->alignment = ui::TextAnchor::MiddleCenter;
    engine.Attach(std::move(l), *n);
    return b;
  }

  void Frame() { engine.Step(1.0f / 60); }

  // Pointer to `p`, press, frame, release, frame.
  void ClickAt(glm::vec2 p) {
    input::FeedPointer(p);
    input::FeedMouseButton(0, true);
    Frame();
    input::FeedMouseButton(0, false);
    Frame();
  }
  void ClickOn(const SceneNode& n) { ClickAt(ui::ScreenRectOf(n).center()); }

  Engine engine;
  Scene& scene = engine.CreateScene("Ui", 0);
  ui::EventSystem* events = nullptr;
  std::vector<std::string> clicks;

 private:
  ScreenState saved_;
};

}  // namespace solvane::test
