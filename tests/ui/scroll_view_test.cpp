// A scroll view over a grid of cards: what it hides is neither drawn nor hit,
// what it shows in part takes taps only on the shown part, a drag scrolls
// without clicking, and the grid is laid out only when something changed.

#include "platform/ui/scroll_view.h"

#include <functional>

#include "platform/input/input_feed.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/grid_layout.h"
#include "ui_fixture.h"

namespace solvane::test {
namespace {

// 800 x 600 screen; a 400 x 300 viewport centred on it (200..600 by 150..450),
// 30 cards of 100 x 100 in rows of 4 with 0 spacing: rows 0 to 2 show at the
// top, row 3 begins at the viewport's bottom edge and is not drawn.
class ScrollViewTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvas = MakeCanvas("Canvas");
    list = MakeBox(*canvas, "List", {0, 0}, {400, 300});
    list->GetComponent<ui::Image>()->color = Color{0, 0, 0, 0};
    grid = list->AddComponent<ui::GridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {0, 0};
    view = list->AddComponent<ui::ScrollView>();
    for (int i = 0; i < 30; ++i)
      cards.push_back(&MakeButton(*list, "Card" + std::to_string(i), {0, 0}, {100, 100})->node());
    Frame();
  }
  // The drawn graphics that sit on `card` or under it.
  int DrawnOn(const SceneNode& card) {
    int n = 0;
    for (const ui::DrawItem& item : ui::BuildDrawList(engine))
      for (const SceneNode* p = &item.graphic->node(); p; p = p->parent())
        if (p == &card) ++n;
    return n;
  }
  SceneNode* TopAt(glm::vec2 p) {
    auto hits = ui::RaycastAll(engine, p);
    return hits.empty() ? nullptr : &hits.front()->node();
  }

  SceneNode* canvas = nullptr;
  SceneNode* list = nullptr;
  ui::GridLayout* grid = nullptr;
  ui::ScrollView* view = nullptr;
  std::vector<SceneNode*> cards;
};

TEST_F(ScrollViewTest, CardsOutsideTheViewportAreNeitherDrawnNorHit) {
  EXPECT_FLOAT_EQ(view->maxScroll(), 800 - 300);
  EXPECT_EQ(DrawnOn(*cards[0]), 2) << "a card in view draws its image and its label";
  EXPECT_EQ(DrawnOn(*cards[29]), 0);
  const size_t drawnAtTop = ui::BuildDrawList(engine).size();

  view->SetScrollPosition(250);  // rows 2.5 to 5.5 show
  EXPECT_EQ(DrawnOn(*cards[0]), 0);
  EXPECT_EQ(DrawnOn(*cards[4]), 0);
  EXPECT_EQ(DrawnOn(*cards[8]), 2) << "half shown, drawn";
  EXPECT_EQ(DrawnOn(*cards[20]), 2);
  EXPECT_EQ(DrawnOn(*cards[28]), 0);
  EXPECT_EQ(ui::BuildDrawList(engine).size(), drawnAtTop + 4 * 2) << "four rows drawn in part, of eight";

  // The walk itself never enters a hidden card: it sees the four rows in view in part, the list, the canvas.
  int visited = 0;
  ui::VisitShown(*canvas,
                 [&](const SceneNode&, const ui::Rect&, const std::optional<ui::Rect>&) { ++visited; });
  EXPECT_EQ(visited, 2 + 4 * 4 * 2) << "four rows of cards, each with its label";
  ui::VisitShown(
      *canvas, [&](const SceneNode&, const ui::Rect&, const std::optional<ui::Rect>&) { ++visited; },
      glm::vec2(10, 10));
  EXPECT_EQ(visited, 2 + 4 * 4 * 2 + 2) << "a point outside the viewport: nothing under it is walked";

  // A point over where a hidden card lies (above the viewport) hits none of the cards.
  EXPECT_EQ(ui::ScreenRectOf(*cards[1]).center(), glm::vec2(350, 650));
  EXPECT_NE(TopAt({350, 650}), cards[1]);
  EXPECT_EQ(ui::ClickTargetAt(engine, {350, 650}), nullptr);
}

TEST_F(ScrollViewTest, HalfShownCardTakesTapsOnItsShownPartOnly) {
  view->SetScrollPosition(50);  // row 0 shows its lower half: 400..450 of 400..500
  const SceneNode& card = *cards[1];
  const ui::Rect r = ui::ScreenRectOf(card);
  ASSERT_EQ(r, (ui::Rect{{300, 400}, {400, 500}}));
  struct Case {
    glm::vec2 point;
    bool hits;
  } cases[] = {{{350, 449}, true}, {{350, 401}, true}, {{350, 451}, false}, {{350, 490}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.y);
    EXPECT_EQ(ui::ClickTargetAt(engine, c.point) == &card, c.hits);
  }
  // A scripted click presses the shown part.
  const ui::ClickCheck check = ui::CheckClickable(engine, card);
  EXPECT_TRUE(check.ok) << check.problem;
  EXPECT_EQ(check.point, glm::vec2(350, 425));
  ClickAt(r.center() + glm::vec2(0, 20));  // past the viewport's edge: nothing
  EXPECT_TRUE(clicks.empty());
  ClickAt(check.point);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Card1"}));
  // A card scrolled away wholly cannot be clicked, and says why.
  view->SetScrollPosition(300);
  const ui::ClickCheck gone = ui::CheckClickable(engine, card);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.problem, "'Canvas/List/Card1' is scrolled out of view");
}

TEST_F(ScrollViewTest, ADragFromACardScrollsTheListAndClicksNothing) {
  const glm::vec2 start = ui::ScreenRectOf(*cards[5]).center();
  input::FeedPointer(start);
  input::FeedMouseButton(0, true);
  Frame();
  for (int step = 1; step <= 3; ++step) {
    input::FeedPointer(start + glm::vec2(0, 40 * step));
    Frame();
  }
  input::FeedMouseButton(0, false);
  Frame();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 120) << "the list follows the pointer";
  EXPECT_TRUE(clicks.empty()) << "released over a card, the drag is no tap";
  // Dragged past either end, the list stops there.
  view->SetScrollPosition(-50);
  EXPECT_FLOAT_EQ(view->scrollPosition(), 0);
  view->SetScrollPosition(1e6f);
  EXPECT_FLOAT_EQ(view->scrollPosition(), view->maxScroll());
}

TEST_F(ScrollViewTest, GridIsLaidOutOnlyWhenSomethingInItChanges) {
  const uint64_t start = grid->layoutCount();
  for (int i = 0; i < 3; ++i) Frame();
  view->SetScrollPosition(120);
  Frame();
  EXPECT_EQ(grid->layoutCount(), start) << "frames and scrolling lay nothing out";

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a card hidden", [&] { cards[3]->SetActive(false); }},
      {"a card shown again", [&] { cards[3]->SetActive(true); }},
      {"a card added",
       [&] {
         MakeButton(*list, "Late", {0, 0});
       }},
      {"a card destroyed", [&] { engine.Destroy(*cards[7]); }},
      {"the cell size",
       [&] {
         grid->cellSize = {120, 100};
       }},
      {"the spacing",
       [&] {
         grid->spacing = {4, 4};
       }},
      {"the list's width", [&] { list->GetComponent<ui::RectTransform>()->sizeDelta.x = 300; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const uint64_t before = grid->layoutCount();
    c.apply();
    Frame();
    Frame();
    EXPECT_GE(grid->layoutCount(), before + 1);
    EXPECT_LE(grid->layoutCount(), before + 2)
        << "once for the change, at most once more for a deferred destroy";
    Frame();
    const uint64_t settled = grid->layoutCount();
    Frame();
    EXPECT_EQ(grid->layoutCount(), settled);
  }
  // What it placed is where a fresh layout puts it.
  const glm::vec2 kept = cards[8]->GetComponent<ui::RectTransform>()->anchoredPosition;
  grid->Layout();
  EXPECT_EQ(cards[8]->GetComponent<ui::RectTransform>()->anchoredPosition, kept);
}

TEST_F(ScrollViewTest, FocusMovingOntoAHalfShownCardScrollsItIntoView) {
  events->sendNavigationEvents = true;
  view->SetScrollPosition(50);
  events->SetSelected(cards[1]->GetComponent<ui::Button>());
  input::FeedKey(input::Key::Down, true);
  Frame();
  input::FeedKey(input::Key::Down, false);
  Frame();
  ASSERT_TRUE(events->focusShown());
  Frame();
  const std::optional<ui::Rect> shown = ui::VisibleRectOf(events->selected()->node());
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, ui::ScreenRectOf(events->selected()->node())) << "the focused card shows whole";
}

}  // namespace
}  // namespace solvane::test
