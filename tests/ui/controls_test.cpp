// Controls that answer the player: colour transitions by state, the fade
// between them, and moving the focus between controls with keys and a gamepad.

#include <cmath>

#include "platform/ui/canvas_group.h"
#include "ui_fixture.h"

namespace solvane::test {

using input::Key;
using ui::SelectionState;
using Names = std::vector<std::string>;

namespace {

// Where a control with anchored position {0, 0} lands on the fixture's screen.
constexpr glm::vec2 kMiddle{400, 300};
// Outside the centred 500 x 400 panel, which spans x 150 to 650 and y 100 to 500, so a pointer
// parked here hovers over no button.
constexpr glm::vec2 kCorner{20, 20};

// The five colours differ from one another, so a tint identifies its state. The highlighted colour
// also changes red, green and blue by different amounts, which lets the fade test compare
// channels.
ui::ColorBlock StateColours(float fade) {
  ui::ColorBlock c;
  c.normalColor = {1, 1, 1, 1};
  c.highlightedColor = {0.2f, 0.4f, 0.6f, 1};
  c.pressedColor = {0.1f, 0.1f, 0.1f, 1};
  c.selectedColor = {0.9f, 0.7f, 0.1f, 1};
  c.disabledColor = {0.5f, 0.5f, 0.5f, 0.4f};
  c.fadeDuration = fade;
  return c;
}

}  // namespace

// Frame is made public here because the lambdas in the state table are not members of the fixture,
// yet have to step frames themselves.
class Controls : public UiFixture {
 public:
  using UiFixture::Frame;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A key goes down for a frame and up the next, as a tap.
  void Press(Key key) {
    // The frame between down and up lets the event system see the two changes apart.
    input::FeedKey(key, true);
    Frame();
    input::FeedKey(key, false);
    Frame();
  }
  void PadPress(int button) {
    input::FeedGamepadButton(button, true);
    Frame();
    input::FeedGamepadButton(button, false);
    Frame();
  }
  // A control that is selected while the focus is not shown also reads as "(none)", so tests see
  // what the player sees.
  std::string Focused() const {
    ui::Selectable* s = events->focusShown() ? events->selected() : nullptr;
    return s ? s->node().name() : "(none)";
  }
};

// What the player does with the one button in the middle of the screen.
struct StateCase {
  const char* name;
  // A plain function pointer, so the lambdas cannot capture; what they act on comes in as
  // arguments.
  void (*act)(Controls&, ui::Button&, SceneNode& panel);
  SelectionState expected;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ControlStates : public Controls, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ControlStates, TintTheButtonWithTheColourOfItsState) {
  SceneNode* canvas = MakeCanvas("Canvas");
  SceneNode* panel = MakeBox(*canvas, "Panel", {0, 0}, {500, 400}, false);
  ui::Button* button = MakeButton(*panel, "Button", {0, 0});
  button->colors = StateColours(0);
  // The keyboard case needs this, since its Tab has to move the focus.
  events->sendNavigationEvents = true;
  input::FeedPointer(kCorner);
  // Settles the button in its normal state with the pointer away, so what follows is caused by the
  // act alone.
  Frame();
  GetParam().act(*this, *button, *panel);
  // An act may end on an input it has just fed; this frame is the one that processes it.
  Frame();
  // Comparing names makes a failure print the states as words.
  EXPECT_STREQ(ui::SelectionStateName(button->currentSelectionState()),
               ui::SelectionStateName(GetParam().expected));
  // The fade duration is 0, so the tint has to equal the state's colour exactly after one frame.
  EXPECT_EQ(button->GetComponent<ui::Image>()->tint, button->StateColor(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ControlStates,
    ::testing::Values(StateCase{"PointerElsewhereIsNormal", [](Controls&, ui::Button&, SceneNode&) {},
                                SelectionState::Normal},
                      StateCase{"PointerOverIsHighlighted",
                                [](Controls&, ui::Button&, SceneNode&) { input::FeedPointer(kMiddle); },
                                SelectionState::Highlighted},
                      StateCase{"HeldDownOverItIsPressed",
                                [](Controls& t, ui::Button&, SceneNode&) {
                                  // The pointer gets a frame over the button before the mouse goes
                                  // down, so the press starts on it.
                                  input::FeedPointer(kMiddle);
                                  t.Frame();
                                  input::FeedMouseButton(0, true);
                                },
                                SelectionState::Pressed},
                      StateCase{"HeldDownThenDraggedOffIsNormal",
                                [](Controls& t, ui::Button&, SceneNode&) {
                                  input::FeedPointer(kMiddle);
                                  t.Frame();
                                  input::FeedMouseButton(0, true);
                                  t.Frame();
                                  // The mouse button stays down while the pointer leaves: a press
                                  // held elsewhere shows as Normal, not Pressed.
                                  input::FeedPointer(kCorner);
                                },
                                SelectionState::Normal},
                      StateCase{"FocusedByTheKeyboardIsSelected",
                                [](Controls& t, ui::Button&, SceneNode&) { t.Press(Key::Tab); },
                                SelectionState::Selected},
                      StateCase{"NotInteractableIsDisabledEvenUnderThePointer",
                                [](Controls&, ui::Button& b, SceneNode&) {
                                  b.interactable = false;
                                  input::FeedPointer(kMiddle);
                                },
                                SelectionState::Disabled},
                      StateCase{"InALockedGroupIsDisabled",
                                [](Controls&, ui::Button&, SceneNode& panel) {
                                  // The lock sits on the parent panel and the button's own
                                  // interactable flag is left alone, so the Disabled state has to
                                  // come from the group.
                                  panel.AddComponent<ui::CanvasGroup>()->interactable = false;
                                },
                                SelectionState::Disabled}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, ATintFadesToTheNewStateOverTheFadeDuration) {
  ui::Button* button = MakeButton(*MakeCanvas("Canvas"), "Button", {0, 0});
  button->colors = StateColours(0.5f);
  ui::Image* image = button->GetComponent<ui::Image>();
  input::FeedPointer(kCorner);
  Frame();
  EXPECT_EQ(image->tint, button->colors.normalColor);
  input::FeedPointer(kMiddle);
  Frames(15);  // a quarter of a second
  // Measures how much of the way from white to the highlighted colour is done. A quarter of a
  // second of a 0.5 s fade is half: red is then 0.6, and (1 - 0.6) / (1 - 0.2) = 0.5.
  const float part = (1 - image->tint.r) / (1 - button->colors.highlightedColor.r);
  EXPECT_GT(part, 0.4f);
  EXPECT_LT(part, 0.6f);
  EXPECT_NEAR((1 - image->tint.g) / (1 - button->colors.highlightedColor.g), part, 1e-4f)
      << "all channels alike";
  // Makes 31 frames in all, one more than the 30 that half a second takes, so rounding in the
  // frame times cannot leave the fade unfinished.
  Frames(16);
  EXPECT_EQ(image->tint, button->colors.highlightedColor);
  // Out again: from where the tint is, back to normal.
  input::FeedPointer(kCorner);
  Frames(31);
  EXPECT_EQ(image->tint, button->colors.normalColor);
}

TEST_F(Controls, AGroupFadesItsPanelInWhenShownAndMultipliesWithTheGroupsAboveIt) {
  SceneNode* canvas = MakeCanvas("Canvas");
  SceneNode* outer = MakeBox(*canvas, "Outer", {0, 0}, {600, 500});
  outer->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
  SceneNode* panel = MakeBox(*outer, "Panel", {0, 0}, {500, 400});
  auto* group = panel->AddComponent<ui::CanvasGroup>();
  group->fadeInOnShow = 0.2f;
  ui::Image* image = MakeBox(*panel, "Picture", {0, 0}, {100, 100})->GetComponent<ui::Image>();
  // The panel is hidden for a frame first, because the fade starts when it goes from inactive to
  // active.
  panel->SetActive(false);
  Frame();
  panel->SetActive(true);
  // Checked before a frame runs: activation itself has to reset alpha, or the panel would flash at
  // full strength.
  EXPECT_FLOAT_EQ(group->alpha, 0) << "shown: starts clear";
  Frames(6);  // 0.1 s
  // After 0.1 s of a 0.2 s fade alpha is 0.5. One frame adds (1/60) / 0.2 = 1/12, so the tolerance
  // is one frame's step.
  EXPECT_NEAR(group->alpha, 0.5f, 1.0f / 12);
  // 0.5 from the panel times 0.5 from the outer group gives 0.25, and the tolerance halves along
  // with it.
  EXPECT_NEAR(image->DrawnColor().a, 0.25f, 1.0f / 24) << "times the outer group's half";
  // Thirteen frames in all, one past the twelve that 0.2 s takes.
  Frames(7);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_FLOAT_EQ(image->DrawnColor().a, 0.5f);
  EXPECT_FALSE(group->isFading());
}

// A grid of six buttons, and four that the focus must never reach: one not
// interactable, one hidden, one under a panel, and one kept from the keys and
// the gamepad (a secret only a tap finds).
//      A  B  C  Secret
//      D  E  F
//   Locked Covered Hidden
class Navigation : public Controls {
 protected:
  void SetUp() override {
    // The base SetUp has to come first, as the lines below use what it prepares, such as events.
    Controls::SetUp();
    events->sendNavigationEvents = true;
    SceneNode* canvas = MakeCanvas("Canvas");
    page = MakeBox(*canvas, "Page", {0, 0}, {800, 600}, false);
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    // The remainder picks the column and i < 3 the row: E is index 4, so 4 % 3 = 1 puts it at x 0,
    // in the lower row at y -100.
    for (int i = 0; i < 6; ++i)
      MakeButton(*page, names[i], {-200.0f + 200.0f * float(i % 3), i < 3 ? 100.0f : -100.0f});
    MakeButton(*page, "Locked", {-200, -220})->interactable = false;
    MakeButton(*page, "Covered", {0, -220});
    // Made after the button it hides, because a later sibling lies on top.
    MakeBox(*page, "Cover", {0, -220}, {180, 60});
    MakeButton(*page, "Hidden", {200, -220})->node().SetActive(false);
    // Sits directly to the right of C, so a Right key from C would land on it if navigable were
    // ignored.
    MakeButton(*page, "Secret", {340, 100})->navigable = false;
    input::FeedPointer(kCorner);
    Frame();
    Frame();  // the pointer's move is past
  }
  SceneNode* page = nullptr;
};

TEST_F(Navigation, ArrowsMoveToTheNearestControlThatWayAndTabGoesInOrder) {
  struct Step {
    Key key;
    bool shift;
    const char* focus;
  };
  // The rows form one walk: each starts from the focus the row before left behind, so inserting or
  // reordering a row changes what the later ones must expect.
  const Step steps[] = {
      {Key::Right, false, "A"},  // the first key shows the focus, on the first control
      {Key::Right, false, "B"}, {Key::Right, false, "C"}, {Key::Right, false, "C"},  // the edge
      {Key::Down, false, "F"},  {Key::Left, false, "E"},  {Key::Down, false, "E"},  // nothing reachable below
      {Key::Up, false, "B"},    {Key::Left, false, "A"},  {Key::Down, false, "D"},
      {Key::Tab, false, "E"},   {Key::Tab, false, "F"},   {Key::Tab, false, "A"},  // wraps round
      {Key::Tab, true, "F"},    {Key::Tab, true, "E"},
  };
  EXPECT_EQ(Focused(), "(none)");
  int i = 0;
  for (const Step& s : steps) {
    // Shift is held around the whole tap, so it is down in the frame that sees Tab and turns the
    // order round.
    if (s.shift) input::FeedKey(Key::LeftShift, true);
    Press(s.key);
    if (s.shift) input::FeedKey(Key::LeftShift, false);
    EXPECT_EQ(Focused(), s.focus) << "step " << i;
    ++i;
  }
  EXPECT_TRUE(clicks.empty()) << "moving presses nothing";
}

TEST_F(Navigation, EnterSpaceAndTheGamepadPressTheFocusedControlAndThePointerHidesTheFocus) {
  input::FeedGamepadConnected(true);
  Press(Key::Enter);  // shows the focus only
  EXPECT_EQ(Focused(), "A");
  EXPECT_TRUE(clicks.empty());
  // The focus is shown now, so this Enter presses A. Right then leads to B, which Space presses,
  // and the pad goes down to E and presses it.
  Press(Key::Enter);
  Press(Key::Right);
  Press(Key::Space);
  PadPress(input::gamepad::DpadDown);
  PadPress(input::gamepad::South);
  EXPECT_EQ(clicks, (Names{"A", "B", "E"}));
  // The stick moves once per push past half way, however long it is held.
  PadPress(input::gamepad::DpadLeft);
  EXPECT_EQ(Focused(), "D");
  // Three frames of one push move the focus a single step, D to E; repeating per frame would have
  // carried it on to F.
  input::FeedGamepadStick(0, {0.9f, 0.1f});
  Frames(3);
  EXPECT_EQ(Focused(), "E");
  // The stick needs a frame at rest to end the push, or the next direction would not count as a
  // new one.
  input::FeedGamepadStick(0, {0, 0});
  Frame();
  // Both axes are off centre; the larger one, up, decides, so the focus goes from E to B.
  input::FeedGamepadStick(0, {-0.2f, 0.8f});
  Frame();
  EXPECT_EQ(Focused(), "B");
  input::FeedGamepadStick(0, {0, 0});
  // The mouse in use: the focus is gone and Enter presses nothing.
  input::FeedPointer(kCorner + glm::vec2(5, 0));
  Frame();
  EXPECT_EQ(Focused(), "(none)");
  // With the focus hidden, Enter at most brings it back, as at the start of this test, so the list
  // of clicks stays as it was.
  Press(Key::Enter);
  EXPECT_EQ(clicks, (Names{"A", "B", "E"}));
}

TEST_F(Navigation, WhenThePanelOfTheFocusIsHiddenTheFocusMovesToWhatIsShown) {
  SceneNode* canvas = page->parent();
  SceneNode* next = MakeBox(*canvas, "Next", {0, 0}, {800, 600}, false);
  // Back is made first but lies below Play, so the focus landing on it shows that hierarchy order
  // counts here, not height on the screen.
  MakeButton(*next, "Back", {0, -100});
  MakeButton(*next, "Play", {0, 100});
  next->SetActive(false);
  // The first child of the page is A, the control that Tab focuses below. Its handler hides the
  // panel holding the focus in the middle of the press.
  page->children().front()->GetComponent<ui::Button>()->onClick.AddListener([&] {
    page->SetActive(false);
    next->SetActive(true);
  });
  Press(Key::Tab);
  Press(Key::Enter);
  Frame();
  EXPECT_EQ(Focused(), "Back") << "the first control of the panel now shown";
  Press(Key::Up);
  EXPECT_EQ(Focused(), "Play");
}

}  // namespace solvane::test
