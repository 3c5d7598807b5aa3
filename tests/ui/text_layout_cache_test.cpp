// Labels keep their laid-out text between frames and lay it out again when,
// and only when, something it depends on changes.

#include <functional>
#include <memory>

#include "platform/ui/rich_label.h"
#include "ui_fixture.h"

namespace solvane::test {
namespace {

// Carries over the fields a plain label's layout is tested against. A new field that affects
// layout has to be added here too, or the fresh label will differ from the kept one for no fault
// of the cache.
void CopyLook(const ui::Text& from, ui::Text& to) {
  to.text = from.text;
  to.color = from.color;
  to.font = from.font;
  to.fontSize = from.fontSize;
  to.fontStyle = from.fontStyle;
  to.alignment = from.alignment;
  to.wrap = from.wrap;
  to.lineSpacing = from.lineSpacing;
}
// The rich label has its own set: enableWordWrapping in place of wrap, richText in addition, and
// no fontStyle.
void CopyLook(const ui::RichLabel& from, ui::RichLabel& to) {
  to.text = from.text;
  to.color = from.color;
  to.font = from.font;
  to.fontSize = from.fontSize;
  to.alignment = from.alignment;
  to.enableWordWrapping = from.enableWordWrapping;
  to.richText = from.richText;
  to.lineSpacing = from.lineSpacing;
}

// Same glyphs in the same places and colours, same box.
void ExpectSameLayout(const ui::TextLayout& got, const ui::TextLayout& want) {
  // The size checks are ASSERTs because the loop indexes both lists by the same i. They leave this
  // helper only; the calling test goes on.
  ASSERT_EQ(got.quads.size(), want.quads.size());
  ASSERT_EQ(got.lines.size(), want.lines.size());
  EXPECT_EQ(got.bounds, want.bounds);
  for (size_t i = 0; i < got.quads.size(); ++i) {
    EXPECT_EQ(got.quads[i].min, want.quads[i].min) << "quad " << i;
    EXPECT_EQ(got.quads[i].max, want.quads[i].max) << "quad " << i;
    EXPECT_EQ(got.quads[i].codepoint, want.quads[i].codepoint) << "quad " << i;
    // Colour is stored in the quads, so a change of colour alone makes a kept layout stale.
    EXPECT_EQ(got.quads[i].color, want.quads[i].color) << "quad " << i;
    EXPECT_EQ(got.quads[i].face, want.quads[i].face) << "quad " << i;
  }
}

// Compares a label's kept layout with one built from nothing. layoutCount() tells whether a layout
// was really redone, and FreshLayout() tells whether the result is right; either check alone would
// miss a cache that is stale or one that is never used.
class TextLayoutCacheTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvas = MakeCanvas("Canvas");
    scaler = canvas->GetComponent<ui::CanvasScaler>();
    panel = MakeBox(*canvas, "Panel", {0, 0}, {600, 400}, false);
  }
  // A label on the panel, laid out once.
  template <class L>
  L* MakeLabel(const std::string& name) {
    SceneNode* n = MakeBox(*panel, name, {0, 0}, {300, 120}, false);
    auto* l = n->AddComponent<L>();
    l->text = "Choose your place, then press play";
    // This first layout fills the cache, so the count a test reads next is a baseline with nothing
    // pending.
    l->Layout();
    return l;
  }
  // A label made from scratch with what `l` has now: what the kept layout must equal.
  template <class L>
  ui::TextLayout FreshLayout(const L& l) {
    // It goes under the same parent, so the panel's place and the canvas scale act on it just as
    // on the original.
    SceneNode* n = MakeBox(*l.node().parent(), "Fresh", {0, 0}, {0, 0}, false);
    auto* rt = n->GetComponent<ui::RectTransform>();
    // The type of l depends on L, so the compiler needs the word template here to read the angle
    // brackets as template arguments.
    const auto* from = l.node().template GetComponent<ui::RectTransform>();
    rt->anchorMin = from->anchorMin;
    rt->anchorMax = from->anchorMax;
    rt->pivot = from->pivot;
    rt->anchoredPosition = from->anchoredPosition;
    rt->sizeDelta = from->sizeDelta;
    auto* f = n->AddComponent<L>();
    CopyLook(l, *f);
    // A copy, not a reference: the label that owns the layout is destroyed on the next line.
    ui::TextLayout out = f->Layout();
    engine.Destroy(*n);
    // The frame clears the destroyed label away before the next case builds another.
    Frame();
    return out;
  }

  SceneNode* canvas = nullptr;
  ui::CanvasScaler* scaler = nullptr;
  SceneNode* panel = nullptr;
};

// One way to make a layout stale. It takes the base Label, so the same table serves both kinds;
// changes that need a field of one kind cast inside their own test.
struct Change {
  const char* what;
  std::function<void(ui::Label&, SceneNode& panel, ui::CanvasScaler&)> apply;
};

// What either kind of label depends on besides its own fields.
const Change kSharedChanges[] = {
    {"text", [](ui::Label& l, SceneNode&, ui::CanvasScaler&) { l.text = "Choose your place"; }},
    {"colour",
     [](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
       l.color = Color{1, 0, 0, 1};
     }},
    {"width", [](ui::Label& l, SceneNode&,
                 ui::CanvasScaler&) { l.node().GetComponent<ui::RectTransform>()->sizeDelta.x = 120; }},
    {"position",
     [](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
       // The label keeps its size here, but quads are compared by position, so moving it must also
       // lead to a new layout.
       l.node().GetComponent<ui::RectTransform>()->anchoredPosition.y = -37;
     }},
    {"parent's rectangle",
     [](ui::Label&, SceneNode& panel, ui::CanvasScaler&) {
       // Nothing on the label itself is touched: the cache has to notice that its rectangle moved
       // with the parent.
       panel.GetComponent<ui::RectTransform>()->anchoredPosition.x = 55;
     }},
    {"canvas scale", [](ui::Label&, SceneNode&, ui::CanvasScaler& s) { s.scaleFactor = 1.5f; }},
    {"screen size with a scaled canvas",
     [](ui::Label&, SceneNode&, ui::CanvasScaler& s) {
       // Four values change together, yet the test still expects a single new layout. The screen
       // size is global, and the test that applies this puts it back.
       s.uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
       s.referenceResolution = {800, 600};
       Screen::State().width = 600;
       Screen::State().height = 800;
     }},
};

// For each change: lay out, ask again with nothing altered and expect the same count, apply the
// change, expect exactly one more layout, then compare it with a fresh label.
TEST_F(TextLayoutCacheTest, PlainLabelLaysOutAgainOnlyWhenAnInputChanges) {
  std::vector<Change> changes(std::begin(kSharedChanges), std::end(kSharedChanges));
  // The cast is unchecked and holds because this test hands its changes ui::Text labels and no
  // others.
  auto text = [](ui::Label& l) -> ui::Text& { return static_cast<ui::Text&>(l); };
  changes.push_back(
      {"font size", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { text(l).fontSize = 30; }});
  changes.push_back({"style", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
                       text(l).fontStyle = ui::FontStyle::Bold;
                     }});
  changes.push_back({"alignment", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
                       text(l).alignment = ui::TextAnchor::LowerRight;
                     }});
  changes.push_back({"wrap", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { text(l).wrap = false; }});
  changes.push_back(
      {"line spacing", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { text(l).lineSpacing = 1.5f; }});
  changes.push_back(
      {"font", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { text(l).font = "DejaVuSansMono.ttf"; }});
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const ScreenState screen = Screen::State();
    auto* label = MakeLabel<ui::Text>(c.what);
    const uint64_t before = label->layoutCount();
    // Asked both before and after a frame, since neither a repeated call nor a frame passing may
    // cost a layout.
    label->Layout();
    Frame();
    label->Layout();
    EXPECT_EQ(label->layoutCount(), before) << "nothing changed, nothing is laid out";
    c.apply(*label, *panel, *scaler);
    const ui::TextLayout& now = label->Layout();
    EXPECT_EQ(label->layoutCount(), before + 1);
    // now refers to the label's own kept layout, so the label may be destroyed only after this
    // comparison.
    ExpectSameLayout(now, FreshLayout(*label));
    // Undo what the case changed around the label, for the next one.
    Screen::State() = screen;
    // Canvas and panel are shared by all the cases. Left at 1.5, the scale would carry over into
    // the next case and its change would no longer be tested alone.
    scaler->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1;
    panel->GetComponent<ui::RectTransform>()->anchoredPosition = {0, 0};
    engine.Destroy(label->node());
    Frame();
  }
}

// The same steps for the rich label, whose text may carry tags. Its table has no style or font
// entry of its own.
TEST_F(TextLayoutCacheTest, RichLabelLaysOutAgainOnlyWhenAnInputChanges) {
  std::vector<Change> changes(std::begin(kSharedChanges), std::end(kSharedChanges));
  auto rich = [](ui::Label& l) -> ui::RichLabel& { return static_cast<ui::RichLabel&>(l); };
  changes.push_back({"tagged text", [](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
                       // The tags change weight and size in mid-line, so the comparison covers
                       // quads of mixed faces and sizes.
                       l.text = "Choose <b>your</b> place, <size=150%>then</size> press play";
                     }});
  changes.push_back(
      {"font size", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { rich(l).fontSize = 20; }});
  changes.push_back({"alignment", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
                       rich(l).alignment = ui::TextAnchor::MiddleCenter;
                     }});
  changes.push_back({"word wrapping", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) {
                       rich(l).enableWordWrapping = false;
                     }});
  changes.push_back(
      {"line spacing", [&](ui::Label& l, SceneNode&, ui::CanvasScaler&) { rich(l).lineSpacing = 0.8f; }});
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const ScreenState screen = Screen::State();
    auto* label = MakeLabel<ui::RichLabel>(c.what);
    const uint64_t before = label->layoutCount();
    Frame();
    label->Layout();
    EXPECT_EQ(label->layoutCount(), before) << "nothing changed, nothing is laid out";
    c.apply(*label, *panel, *scaler);
    const ui::TextLayout& now = label->Layout();
    EXPECT_EQ(label->layoutCount(), before + 1);
    ExpectSameLayout(now, FreshLayout(*label));
    // The shared screen, canvas and panel go back to their starting values, as in the plain
    // label's test.
    Screen::State() = screen;
    scaler->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1;
    panel->GetComponent<ui::RectTransform>()->anchoredPosition = {0, 0};
    engine.Destroy(label->node());
    Frame();
  }
}

// Tags off: the same characters are shown as written, so the runs differ.
TEST_F(TextLayoutCacheTest, RichLabelWithTagsOffIsLaidOutAsWritten) {
  auto* label = MakeLabel<ui::RichLabel>("Tags");
  label->text = "<b>Bold</b>";
  // The count is taken as a number because the next Layout() may replace what the reference points
  // to.
  const size_t tagged = label->Layout().quads.size();
  // The text stays the same, so this flag alone must make the layout stale. With tags read, 4
  // characters show; as written there are 3 + 4 + 4 = 11.
  label->richText = false;
  EXPECT_GT(label->Layout().quads.size(), tagged);
  ExpectSameLayout(label->Layout(), FreshLayout(*label));
}

}  // namespace
}  // namespace solvane::test
