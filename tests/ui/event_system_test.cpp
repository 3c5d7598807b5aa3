/*
 * Builds small canvases in code, feeds pointer input, steps frames and checks which controls
 * answer with clicks, value changes, drags or hover events. Fed input takes effect when a frame is
 * stepped, so the tests alternate feeding and stepping; buttons made by the fixture leave their
 * names in clicks, in the order they were clicked. Screen canvases are hit at the pointer, or at
 * the screen centre in gaze mode, while world-space ones are hit by a ray from a replaceable
 * global provider or from the main camera. Further tests compare the draw order with the hit
 * order, since what is drawn last has to be hit first.
 */
#include <fmt/format.h>

#include <functional>

#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace solvane::test {

using Names = std::vector<std::string>;

// One scene and one click: build sets up the controls and returns where to click, and expected
// lists the buttons that must answer. An empty list means the click reaches no button.
struct ClickCase {
  const char* name;
  // Builds the scene; returns the point to click.
  std::function<glm::vec2(UiFixture&)> build;
  Names expected;
};
// Test output names the case, not the bytes of the function object.
inline void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// Makes the fixture's helpers public for the lambdas of the case table, which are not members.
// They receive a UiFixture& and cast it down to Clicks; that holds because TEST_P passes *this,
// whose class derives from Clicks.
class Clicks : public UiFixture, public ::testing::WithParamInterface<ClickCase> {
 public:
  using UiFixture::engine;
  using UiFixture::MakeBox;
  using UiFixture::MakeButton;
  using UiFixture::MakeCanvas;
};

TEST_P(Clicks, ReachOnlyTheTopmostVisibleInteractableControl) {
  // The frame between building and clicking lets the new scene settle before it is hit.
  const glm::vec2 at = GetParam().build(*this);
  Frame();
  ClickAt(at);
  EXPECT_EQ(clicks, GetParam().expected);
}

// The middle of the 800 x 600 screen. An anchored position is an offset from here: {-300, -250}
// lands at {100, 50}.
constexpr glm::vec2 kCentre{400, 300};

INSTANTIATE_TEST_SUITE_P(
    Ui, Clicks,
    ::testing::Values(
        ClickCase{"LaterSiblingWins",
                  [](UiFixture& f) {
                    // Both buttons share a canvas and a place, so sibling order alone decides
                    // between them.
                    auto* c = static_cast<Clicks&>(f).MakeCanvas("Canvas");
                    static_cast<Clicks&>(f).MakeButton(*c, "Below", {0, 0});
                    static_cast<Clicks&>(f).MakeButton(*c, "Above", {0, 0});
                    return kCentre;
                  },
                  {"Above"}},
        ClickCase{"HigherCanvasSortOrderWinsOverLaterCanvas",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    // The front canvas is made first on purpose: if creation order decided, OnBack
                    // would win.
                    t.MakeButton(*t.MakeCanvas("Front", 5), "OnFront", {0, 0});
                    t.MakeButton(*t.MakeCanvas("Back", 0), "OnBack", {0, 0});
                    return kCentre;
                  },
                  {"OnFront"}},
        ClickCase{"LabelPassesTheClickToItsButton",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    t.MakeButton(*t.MakeCanvas("Canvas"), "Labelled", {0, 0});
                    // Away from the centre, but still inside the button.
                    return kCentre + glm::vec2(70, 15);
                  },
                  {"Labelled"}},
        ClickCase{"PanelOnTopSwallowsTheClick",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Covered", {0, 0});
                    // The panel is a bare image with no click handler. It still stops the ray, and
                    // the click does not fall through to the button beneath.
                    t.MakeBox(*c, "Panel", {0, 0}, {400, 400});
                    return kCentre;
                  },
                  Names{}},
        ClickCase{
            "GraphicThatIsNoRaycastTargetLetsTheClickThrough",
            [](UiFixture& f) {
              auto& t = static_cast<Clicks&>(f);
              auto* c = t.MakeCanvas("Canvas");
              t.MakeButton(*c, "Under", {0, 0});
              t.MakeBox(*c, "Glass", {0, 0}, {400, 400})->GetComponent<ui::Image>()->raycastTarget = false;
              return kCentre;
            },
            {"Under"}},
        // Labels as a scene or the code builds them, with their default fields: a
        // caption laid over a control (a warning, a title) must not take its taps.
        ClickCase{
            "LabelsOnTopLetTheClickThroughByDefault",
            [](UiFixture& f) {
              auto& t = static_cast<Clicks&>(f);
              auto* c = t.MakeCanvas("Canvas");
              t.MakeButton(*c, "Under", {0, 0});
              t.MakeBox(*c, "Warning", {0, 0}, {400, 200}, false)->AddComponent<ui::Text>()->text = "Off";
              t.MakeBox(*c, "Title", {0, 0}, {400, 200}, false)->AddComponent<ui::RichLabel>()->text = "Hi";
              return kCentre;
            },
            {"Under"}},
        ClickCase{"HiddenButtonGetsNothing",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    // Only the button itself is inactive; its canvas stays shown.
                    t.MakeButton(*t.MakeCanvas("Canvas"), "Hidden", {0, 0})->node().SetActive(false);
                    return kCentre;
                  },
                  Names{}},
        ClickCase{"ButtonUnderHiddenParentGetsNothingAndTheOneBelowDoes",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Visible", {0, 0});
                    auto* panel = t.MakeBox(*c, "Panel", {0, 0}, {400, 400});
                    t.MakeButton(*panel, "InHiddenPanel", {0, 0});
                    // Hiding the panel takes its child button out as well, although that button's
                    // own active flag is untouched, and the click goes on to what lies below.
                    panel->SetActive(false);
                    return kCentre;
                  },
                  {"Visible"}},
        ClickCase{"NonInteractableButtonAbsorbsTheClick",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Below", {0, 0});
                    // Being locked does not make a control transparent: it takes the click and
                    // does nothing with it, so Below stays silent.
                    t.MakeButton(*c, "Locked", {0, 0})->interactable = false;
                    return kCentre;
                  },
                  Names{}},
        // Canvas groups: click-through, locks, and which group has the last word.
        ClickCase{"GroupThatLetsRaycastsThroughPassesTheClickBelow",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Under", {0, 0});
                    auto* glass = t.MakeBox(*c, "Glass", {0, 0}, {400, 400});
                    // The flag reaches down the hierarchy: the button inside the glass is topmost,
                    // yet it is passed over together with the glass.
                    glass->AddComponent<ui::CanvasGroup>()->blocksRaycasts = false;
                    t.MakeButton(*glass, "InGlass", {0, 0});
                    return kCentre;
                  },
                  {"Under"}},
        ClickCase{"DisabledGroupHasNoEffect",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Under", {0, 0});
                    auto* panel = t.MakeBox(*c, "Panel", {0, 0}, {400, 400});
                    auto* g = panel->AddComponent<ui::CanvasGroup>();
                    // Either flag alone would keep the click from Top, so the click arriving shows
                    // that a disabled group is skipped entirely.
                    g->blocksRaycasts = g->interactable = false;
                    g->SetEnabled(false);
                    t.MakeButton(*panel, "Top", {0, 0});
                    return kCentre;
                  },
                  {"Top"}},
        ClickCase{"GroupThatIsNotInteractableLocksItsButtonsYetTakesTheClick",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    // Tells a locked button from a transparent one: if the group let the click
                    // through, Below would be in the list.
                    t.MakeButton(*c, "Below", {0, 0});
                    auto* panel = t.MakeBox(*c, "Panel", {0, 0}, {400, 400});
                    panel->AddComponent<ui::CanvasGroup>()->interactable = false;
                    auto* inner = t.MakeBox(*panel, "Inner", {0, 0}, {300, 300});
                    inner->AddComponent<ui::CanvasGroup>();  // interactable itself: cannot unlock
                    t.MakeButton(*inner, "Locked", {0, 0});
                    return kCentre;
                  },
                  Names{}},
        ClickCase{"GroupThatIgnoresItsParentsIsNotLockedByThem",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    auto* panel = t.MakeBox(*c, "Panel", {0, 0}, {400, 400});
                    panel->AddComponent<ui::CanvasGroup>()->interactable = false;
                    auto* inner = t.MakeBox(*panel, "Inner", {0, 0}, {300, 300});
                    // Cuts the inner group off from the locked one above it. Its own interactable
                    // flag keeps its default, so the button is free.
                    inner->AddComponent<ui::CanvasGroup>()->ignoreParentGroups = true;
                    t.MakeButton(*inner, "Free", {0, 0});
                    return kCentre;
                  },
                  {"Free"}},
        ClickCase{"CanvasWithoutRaycasterIsNotHit",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    auto* c = t.MakeCanvas("Canvas");
                    t.MakeButton(*c, "Unreachable", {0, 0});
                    // Without its raycaster a canvas takes no part in hit testing, even though its
                    // button is active and under the pointer.
                    t.engine.Destroy(*c->GetComponent<ui::GraphicRaycaster>());
                    return kCentre;
                  },
                  Names{}},
        ClickCase{"OutsideTheButtonNothingHappens",
                  [](UiFixture& f) {
                    auto& t = static_cast<Clicks&>(f);
                    t.MakeButton(*t.MakeCanvas("Canvas"), "Small", {0, 0});
                    // 81 units right of the centre is just past the edge of a button of the
                    // default size.
                    return kCentre + glm::vec2(81, 0);
                  },
                  Names{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, PressOnOneButtonAndReleaseOnAnotherClicksNeither) {
  auto* c = MakeCanvas("Canvas");
  MakeButton(*c, "Left", {-150, 0});
  MakeButton(*c, "Right", {150, 0});
  Frame();
  // Left is at 400 - 150 = 250 and Right at 400 + 150 = 550. A click needs the press and the
  // release on the same button.
  input::FeedPointer({250, 300});
  input::FeedMouseButton(0, true);
  Frame();
  input::FeedPointer({550, 300});
  Frame();
  input::FeedMouseButton(0, false);
  Frame();
  EXPECT_TRUE(clicks.empty());
  // Right answers a click of its own, so the silence before was not caused by a control that
  // cannot be hit.
  ClickAt({550, 300});
  EXPECT_EQ(clicks, Names{"Right"});
}

TEST_F(UiFixture, GazeModeClicksWhatIsAtTheScreenCentreWhereverTheMouseIs) {
  auto* c = MakeCanvas("Canvas");
  MakeButton(*c, "Centre", {0, 0});
  MakeButton(*c, "Corner", {-300, -250});
  events->gazeMode = true;
  Frame();
  // This is exactly where Corner lies, so a click taken from the mouse position would name the
  // wrong button.
  ClickAt({100, 50});
  EXPECT_EQ(clicks, Names{"Centre"});
}

TEST_F(UiFixture, ClickCheckSaysWhyAControlCannotBeClicked) {
  auto* c = MakeCanvas("Canvas");
  auto* covered = MakeButton(*c, "Covered", {0, 0});
  // Spans x 250 to 550 and y 150 to 450, so it covers the button in the middle but not Locked,
  // whose centre is at y 500.
  MakeBox(*c, "Panel", {0, 0}, {300, 300});
  auto* locked = MakeButton(*c, "Locked", {0, 200});
  locked->interactable = false;
  auto* hidden = MakeBox(*c, "Hidden", {300, 200}, {50, 50});
  auto* inner = MakeButton(*hidden, "Inner", {0, 0});
  // The button stays active itself; the message has to name the inactive ancestor that hides it.
  hidden->SetActive(false);
  auto* ok = MakeButton(*c, "Free", {-300, -250});
  Frame();

  struct Row {
    const SceneNode* node;
    const char* says;
  };
  for (const Row& row :
       {Row{&covered->node(), "'Canvas/Covered' is covered by 'Canvas/Panel'"},
        Row{&locked->node(), "Button 'Canvas/Locked' is not interactable"},
        Row{&inner->node(), "'Canvas/Hidden/Inner' is hidden (its parent 'Canvas/Hidden' is inactive)"}}) {
    ui::ClickCheck check = ui::CheckClickable(engine, *row.node);
    EXPECT_FALSE(check.ok) << row.says;
    EXPECT_EQ(check.problem, row.says);
  }
  ui::ClickCheck check = ui::CheckClickable(engine, ok->node());
  EXPECT_TRUE(check.ok) << check.problem;
  // The check also reports where to click, here the button's centre: 400 - 300 and 300 - 250.
  EXPECT_EQ(check.point, glm::vec2(100, 50));
}

TEST_F(UiFixture, ToggleFlipsOnClickAndNotifiesOnlyThroughTheNotifyingSetter) {
  auto* c = MakeCanvas("Canvas");
  SceneNode* n = MakeBox(*c, "Toggle", {0, 0}, {40, 40});
  auto* toggle = n->AddComponent<ui::Toggle>();
  std::vector<bool> seen;
  toggle->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
  Frame();
  ClickOn(*n);
  // A new toggle starts switched on, so the first click turns it off and logs false.
  EXPECT_FALSE(toggle->isOn());
  // Switches it back on silently. The SetIsOn(true) that follows changes nothing and so notifies
  // nobody, which leaves the last click to log the second false.
  toggle->SetIsOnWithoutNotify(true);
  toggle->SetIsOn(true);
  ClickOn(*n);
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(UiFixture, DropdownOpensOnClickAndAChosenItemSetsTheValue) {
  auto* c = MakeCanvas("Canvas");
  SceneNode* n = MakeBox(*c, "Geography", {0, 100}, {200, 30});
  auto* dd = n->AddComponent<ui::Dropdown>();
  // The caption is put together before it joins the scene. The move hands the node over to the
  // tree, so from then on the label is reached through dd->captionText.
  auto caption = SceneNode::CreateDetached("Label");
  caption->AddComponent<ui::RectTransform>()->SetStretch();
  dd->captionText = caption->AddComponent<ui::Text>();
  engine.Attach(std::move(caption), *n);
  dd->AddOptions({"Disabled", "EEA", "Not EEA"});
  std::vector<int> seen;
  dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
  Frame();
  // Nothing has been chosen yet: the caption shows the option at index 0.
  EXPECT_EQ(dd->captionText->text, "Disabled");

  ClickOn(*n);
  ASSERT_TRUE(dd->isExpanded());
  // The open list is a child of the canvas, not of the dropdown. Its name comes from the
  // dropdown's node, and its items are named by index, counted from 0, and text.
  SceneNode* item = c->FindChild("Geography List/Item 2: Not EEA");
  ASSERT_NE(item, nullptr);
  ClickOn(*item);
  EXPECT_EQ(dd->value(), 2);
  // One choice raises exactly one notification.
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_EQ(dd->captionText->text, "Not EEA");
  EXPECT_FALSE(dd->isExpanded());
}

TEST_F(UiFixture, DraggingASliderRaisesBeginThenValueChangesThenEnd) {
  auto* c = MakeCanvas("Canvas");
  SceneNode* n = MakeBox(*c, "Progress", {0, 0}, {200, 20});  // x from 300 to 500
  auto* slider = n->AddComponent<ui::Slider>();
  auto* drag = n->AddComponent<ui::DragEvents>();
  // The slider and the drag component write to one log, so the order of events between the two can
  // be checked.
  Names log;
  drag->onBeginDrag.AddListener([&] { log.push_back("begin"); });
  drag->onEndDrag.AddListener([&] { log.push_back("end"); });
  slider->onValueChanged.AddListener([&](float v) { log.push_back(fmt::format("value {:.2f}", v)); });
  Frame();

  // The value is the pointer's share of the bar's width: (350 - 300) / 200 = 0.25.
  input::FeedPointer({350, 300});
  input::FeedMouseButton(0, true);
  Frame();
  EXPECT_EQ(log, Names{"value 0.25"}) << "a press sets the value without a drag";
  // Five pixels are too few to start a drag, and until one starts the value does not follow the
  // pointer either.
  input::FeedPointer({355, 300});
  Frame();
  EXPECT_EQ(log.size(), 1u) << "under the drag threshold nothing starts";
  // Passing the threshold raises begin before the value changes in that same frame: (450 - 300) /
  // 200 = 0.75. The release adds end and no further value.
  input::FeedPointer({450, 300});
  Frame();
  input::FeedMouseButton(0, false);
  Frame();
  EXPECT_EQ(log, (Names{"value 0.25", "begin", "value 0.75", "end"}));
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

}  // namespace solvane::test

namespace solvane::test {

TEST_F(UiFixture, ButtonsFoundInHierarchyOrderTakeHandlersAttachedAtRunTime) {
  auto* c = MakeCanvas("Canvas");
  SceneNode* row1 = MakeBox(*c, "Row1", {0, 100}, {600, 60}, false);
  SceneNode* row2 = MakeBox(*c, "Row2", {0, -100}, {600, 60}, false);
  MakeButton(*row1, "LowSettings", {-200, 0});
  MakeButton(*row1, "Title", {0, 0});
  MakeButton(*row2, "HighSettings", {200, 0});
  MakeButton(*row2, "Hidden", {0, 0})->node().SetActive(false);
  Frame();

  std::vector<int> chosen;
  // The search follows the hierarchy, so row 1 comes before row 2: LowSettings, Title,
  // HighSettings.
  const auto buttons = c->GetComponentsInChildren<ui::Button>();
  ASSERT_EQ(buttons.size(), 3u) << "inactive buttons are not found";
  // Counts from 1, because the number handed to the handler is the position and not the index.
  for (size_t p = 1; p <= buttons.size(); ++p) {
    ui::Button* b = buttons[p - 1];
    b->onClick.RemoveAllListeners();
    // Title is counted but gets no handler, which gives 1 and 3 rather than 1 and 2. p is captured
    // by value because the loop variable has changed by the time a click comes.
    if (b->node().name().find("Settings") != std::string::npos)
      b->onClick.AddListener([&chosen, p] { chosen.push_back(int(p)); });
  }
  for (ui::Button* b : buttons) ClickOn(b->node());
  EXPECT_EQ(chosen, (std::vector<int>{1, 3}));
}

}  // namespace solvane::test

namespace solvane::test {

// Replaces the pointer ray with a fixed one along +z, so a test decides what is hit by placing
// canvases, and the point passed to ClickAt has no influence on world-space hits.
class WorldCanvas : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A camera at the origin looking along +z, whatever the screen point.
    ui::SetPointerRayProvider([](glm::vec2) { return ui::PointerRay{{0, 0, 0}, {0, 0, 1}}; });
    events->gazeMode = true;
  }
  void TearDown() override {
    // The provider is global; left in place, it would also steer the tests that expect the main
    // camera's ray.
    ui::SetPointerRayProvider(nullptr);
    UiFixture::TearDown();
  }
  // A world-space canvas 2 x 1 units (200 x 100 canvas units) at depth z.
  SceneNode* MakeWorldCanvas(const std::string& name, float z) {
    SceneNode* c = MakeCanvas(name);
    c->GetComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
    c->AddComponent<ui::RectTransform>()->sizeDelta = {200, 100};
    c->transform().SetLocalPosition({0, 0, z});
    // One canvas unit becomes 0.01 world units, which turns the 200 x 100 canvas into 2 x 1.
    c->transform().SetLocalScale(glm::vec3(0.01f));
    return c;
  }
};

TEST_F(WorldCanvas, GazeHitsWhereTheRayMeetsTheCanvasAndTheNearerCanvasWins) {
  SceneNode* far = MakeWorldCanvas("Far", 10);
  MakeButton(*far, "FarButton", {0, 0}, {100, 50});
  Frame();
  ClickAt({0, 0});
  EXPECT_EQ(clicks, Names{"FarButton"});

  SceneNode* near = MakeWorldCanvas("Near", 5);
  // Fills the whole near canvas without handling clicks, so the ray ends there and the list of
  // clicks does not grow.
  MakeBox(*near, "Shield", {0, 0}, {200, 100});
  Frame();
  ClickAt({0, 0});
  EXPECT_EQ(clicks, Names{"FarButton"}) << "the nearer canvas covers the farther one";

  // The canvas now spans x 4 to 6, while the ray runs along x 0.
  near->transform().SetLocalPosition({5, 0, 5});  // moved aside: the ray misses it
  Frame();
  ClickAt({0, 0});
  EXPECT_EQ(clicks, (Names{"FarButton", "FarButton"}));
  // The button can be hit by gaze, but the check gives a screen point to click, so it turns down a
  // control on a world-space canvas and says how to reach it.
  EXPECT_EQ(ui::CheckClickable(engine, *far->FindChild("FarButton")).problem,
            "'Far/FarButton' is on the world-space canvas 'Far'; aim at it and use gaze-click");
}

TEST_F(WorldCanvas, DrawOrderIsTheReverseOfTheOrderTheRayHits) {
  // In the hierarchy the nearer canvas comes first; the one with the higher sort order lies farthest.
  MakeBox(*MakeWorldCanvas("Near", 5), "N", {0, 0}, {50, 50});
  MakeBox(*MakeWorldCanvas("Far", 10), "F", {0, 0}, {50, 50});
  SceneNode* top = MakeWorldCanvas("Top", 20);
  // The higher sort order outranks distance: at depth 20 this canvas is still hit before those at
  // 5 and 10.
  top->GetComponent<ui::Canvas>()->sortingOrder = 1;
  MakeBox(*top, "T", {0, 0}, {50, 50});
  MakeBox(*MakeCanvas("Overlay"), "O", {0, 0}, {50, 50});
  Frame();
  Names hits, drawn;
  for (ui::Graphic* g : ui::RaycastAll(engine, {400, 300})) hits.push_back(g->node().name());
  for (const auto& item : ui::BuildDrawList(engine, glm::vec3(0)))
    drawn.push_back(item.graphic->node().name());
  // Three rules in turn: the overlay canvas first, then the higher sort order, then the nearer
  // canvas.
  EXPECT_EQ(hits, (Names{"O", "T", "N", "F"}));
  EXPECT_EQ(drawn, (Names{"F", "N", "T", "O"})) << "drawn last is hit first";
}

TEST_F(UiFixture, WithoutARayProviderTheMouseHitsWorldCanvasesThroughTheMainCamera) {
  SceneNode* camNode = engine.CreateNode("Main Camera", &scene);
  camNode->SetTag("MainCamera");
  camNode->transform().SetPosition({1, 2, -3});
  Camera* cam = camNode->AddComponent<Camera>();
  SceneNode* canvas = MakeCanvas("World");
  canvas->GetComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
  // 400 x 200 units at a scale of 0.01 make 4 x 2 world units around the canvas position.
  canvas->AddComponent<ui::RectTransform>()->sizeDelta = {400, 200};
  canvas->transform().SetPosition({1.5f, 2, 5});
  canvas->transform().SetLocalScale(glm::vec3(0.01f));
  MakeButton(*canvas, "Left", {-100, 0}, {150, 100});
  MakeButton(*canvas, "Right", {100, 0}, {150, 100});
  Frame();
  // Projects a world point to the screen with the camera that the click's ray should come from, so
  // the two conversions have to be each other's inverse.
  auto screenOf = [&](glm::vec3 world) { return glm::vec2(cam->WorldToScreenPoint(world)); };
  // The canvas centre is at x 1.5 and the button 100 units to its right: 1.5 + 100 * 0.01 = 2.5.
  ClickAt(screenOf({2.5f, 2, 5}));  // the right button's centre
  ClickAt(screenOf({0.5f, 2, 5}));
  // The buttons are 150 wide and centred at -100 and 100, which leaves a gap from -25 to 25 units
  // where a click finds nothing.
  ClickAt(screenOf({1.5f, 2, 5}));  // between the buttons
  EXPECT_EQ(clicks, (Names{"Right", "Left"}));
}

}  // namespace solvane::test

namespace solvane::test {

TEST_F(UiFixture, DrawListIsBackToFrontInTheOrderPointersHit) {
  // Made before Back but sorted above it, so the draw list has to go by sort order rather than
  // creation.
  SceneNode* front = MakeCanvas("Front", 3);
  SceneNode* back = MakeCanvas("Back", 1);
  MakeBox(*front, "F1", {0, 0}, {10, 10});
  MakeBox(*back, "B1", {0, 0}, {10, 10});
  MakeBox(*back, "B2", {0, 0}, {10, 10})->SetActive(false);
  // Leaving raycasts alone does not stop a graphic from being drawn: B3 stays in the list, while
  // the inactive B2 drops out.
  MakeBox(*back, "B3", {0, 0}, {10, 10})->GetComponent<ui::Image>()->raycastTarget = false;
  Frame();
  Names order;
  for (const auto& item : ui::BuildDrawList(engine)) order.push_back(item.graphic->node().name());
  EXPECT_EQ(order, (Names{"B1", "B3", "F1"}));
  EXPECT_EQ(ui::RaycastAll(engine, {400, 300}).front()->node().name(), "F1");
}

}  // namespace solvane::test

namespace solvane::test {

// Writes down the pointer's enter and exit on its node.
class HoverProbe : public Component, public ui::IPointerEnterHandler, public ui::IPointerExitHandler {
  SOLVANE_COMPONENT(HoverProbe, Component)
 public:
  // Borrowed from the test and used without a null check, so it has to be set before the pointer
  // can reach the node.
  std::vector<std::string>* log = nullptr;
  void OnPointerEnter(const ui::PointerEventData&) override { log->push_back("enter " + node().name()); }
  void OnPointerExit(const ui::PointerEventData&) override { log->push_back("exit " + node().name()); }
};

SOLVANE_REGISTER(HoverProbe) {}

TEST_F(UiFixture, PointerEntersAndExitsTheControlUnderItAndItsAncestors) {
  SceneNode* canvas = MakeCanvas("Canvas");
  SceneNode* panel = MakeBox(*canvas, "Panel", {0, 0}, {400, 300});
  SceneNode* button = &MakeButton(*panel, "Button", {0, 0}, {100, 50})->node();
  // Covers x 650 to 750, clear of the panel, which ends at x 600. It is the panel's sibling, so
  // moving onto it exits the panel.
  SceneNode* cover = MakeBox(*canvas, "Cover", {300, 0}, {100, 100});
  Names log;
  for (SceneNode* n : {panel, button, cover}) n->AddComponent<HoverProbe>()->log = &log;
  struct Step {
    glm::vec2 at;
    Names events;
  };
  // The steps build on each other: what a move exits depends on where the previous one left the
  // pointer. An ancestor is entered before its child and stays entered while the pointer is over
  // either.
  const Step steps[] = {
      {{10, 10}, {}},                                 // over nothing
      {{400, 300}, {"enter Panel", "enter Button"}},  // straight onto the button: the panel first
      {{405, 300}, {}},                               // still on it
      {{300, 200}, {"exit Button"}},                  // off the button, on the panel
      {{700, 300}, {"exit Panel", "enter Cover"}},    // onto another control
      {{790, 590}, {"exit Cover"}},
  };
  for (const Step& s : steps) {
    // Emptied per step, so a step is compared with its own events alone.
    log.clear();
    input::FeedPointer(s.at);
    Frame();
    EXPECT_EQ(log, s.events) << "at " << s.at.x << ", " << s.at.y;
  }
  input::FeedPointer({400, 300});
  Frame();
  // Drops the enter events from coming back onto the button; what counts is what follows.
  log.clear();
  button->SetActive(false);  // the button goes away under the pointer
  Frame();
  EXPECT_EQ(log, (Names{})) << "a hidden node gets no hooks";
  // A move of one pixel makes the event system look again. It now finds the panel, which has been
  // entered since before the button vanished, so no second enter may come.
  input::FeedPointer({401, 300});
  Frame();
  EXPECT_EQ(log, (Names{})) << "the panel was entered already";
}

TEST_F(UiFixture, GazeModeEntersWhatTheScreenCentreRestsOnAndDisablingExitsIt) {
  events->gazeMode = true;
  SceneNode* canvas = MakeCanvas("Canvas");
  SceneNode* icon = MakeBox(*canvas, "MovementIcon", {0, 0}, {80, 80});
  Names log;
  icon->AddComponent<HoverProbe>()->log = &log;
  input::FeedPointer({10, 10});  // the mouse plays no part in gaze mode
  Frame();
  EXPECT_EQ(log, (Names{"enter MovementIcon"}));
  // The icon moves instead of the pointer: it now spans x 660 to 740, away from the centre at 400.
  // The target is therefore looked up anew in each frame, even without input.
  icon->GetComponent<ui::RectTransform>()->anchoredPosition = {300, 0};  // the gaze slides off
  Frame();
  EXPECT_EQ(log, (Names{"enter MovementIcon", "exit MovementIcon"}));
  icon->GetComponent<ui::RectTransform>()->anchoredPosition = {0, 0};
  Frame();
  log.clear();
  // The exit has to come from the disabling itself, as no frame follows; otherwise the icon would
  // stay hovered with nobody left to end it.
  events->SetEnabled(false);
  EXPECT_EQ(log, (Names{"exit MovementIcon"}));
}

}  // namespace solvane::test
