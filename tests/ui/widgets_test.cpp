/*
 * Checks the widgets directly, without play scripts: event wiring, the slider, image fill, canvas
 * layout and rich text. The event tests put a UiCallProbe in the scene, wire it by method name or
 * from JSON, and where they invoke the event they compare the probe's log with the expected order
 * of calls. The probe writes through a pointer the test supplies, so that must be set before an
 * event is invoked. The layout tests count on the fixture's 800 x 600 screen, while the fill and
 * rich text tests need no engine.
 */
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_event.h"
#include "ui_fixture.h"

namespace solvane::test {

// A wiring target that writes down every call it gets.
class UiCallProbe : public Component {
  SOLVANE_COMPONENT(UiCallProbe, Component)
  std::vector<std::string>* log = nullptr;
  void Note(std::string s) { log->push_back("Note " + s); }
  void Ping() { log->push_back("Ping"); }
  void Amount(float v) { log->push_back(fmt::format("Amount {}", v)); }
};

// These strings are what a wired call's method name is matched against; an operation left out here
// cannot be wired.
SOLVANE_REGISTER(UiCallProbe) {
  t.Method("Note", &UiCallProbe::Note);
  t.Method("Ping", &UiCallProbe::Ping);
  t.Method("Amount", &UiCallProbe::Amount);
}

using Names = std::vector<std::string>;

TEST_F(UiFixture, SceneWiredCallsRunBeforeRunTimeListenersInTheirOrder) {
  auto* probe = engine.CreateNode("Probe", &scene)->AddComponent<UiCallProbe>();
  Names log;
  probe->log = &log;
  ui::Event e;
  e.persistentCalls().push_back({probe, "Note", Arg{std::string("first")}});
  e.AddListener([&] { log.push_back("listener 1"); });
  // Wired calls and listeners are added by turns on purpose: the order added is Note, listener 1,
  // Ping, listener 2, yet both wired calls must run first.
  e.persistentCalls().push_back({probe, "Ping", {}});
  e.AddListener([&] { log.push_back("listener 2"); });
  e.Invoke();
  EXPECT_EQ(log, (Names{"Note first", "Ping", "listener 1", "listener 2"}));

  log.clear();
  ui::Event copy = e;  // a cloned widget keeps its wiring only
  copy.Invoke();
  EXPECT_EQ(log, (Names{"Note first", "Ping"}));

  log.clear();
  engine.Destroy(probe->node());
  Frame();
  // Clears the two listeners, which would still write to the log, so an empty log can only mean
  // that the wired calls to the destroyed probe were skipped.
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_TRUE(log.empty()) << "a destroyed target is skipped";
}

TEST_F(UiFixture, ValueEventsPassTheirValueUnlessTheWiringFixesOne) {
  auto* probe = engine.CreateNode("Probe", &scene)->AddComponent<UiCallProbe>();
  Names log;
  probe->log = &log;
  ui::EventOf<float> e;
  // Three ways to treat the value 0.5: an empty argument passes it on, a fixed 2.5 replaces it,
  // and Ping, which takes no parameter, runs without it.
  e.persistentCalls().push_back({probe, "Amount", {}});
  e.persistentCalls().push_back({probe, "Amount", Arg{2.5f}});
  e.persistentCalls().push_back({probe, "Ping", {}});
  e.AddListener([&](float v) { log.push_back(fmt::format("listener {}", v)); });
  e.Invoke(0.5f);
  EXPECT_EQ(log, (Names{"Amount 0.5", "Amount 2.5", "Ping", "listener 0.5"}));
}

// Resolves {"node": name} to the probe on that node.
class ProbeContext : public FieldContext {
 public:
  void Error(std::string_view m) override { errors.emplace_back(m); }
  // The requested type is ignored, as these tests wire nothing but probes. A missing node is
  // recorded as an error here.
  Object* ResolveReference(const Json& v, const TypeInfo*) override {
    SceneNode* n = engine->Find(v.value("node", ""));
    if (!n) Error("no node");
    return n ? n->GetComponent<UiCallProbe>() : nullptr;
  }
  // Has to be set before the first read, since resolving a reference goes through it.
  Engine* engine = nullptr;
  std::vector<std::string> errors;
};

TEST_F(UiFixture, WiringIsReadFromSceneDataWithArgumentsCheckedAgainstTheOperation) {
  engine.CreateNode("Probe", &scene)->AddComponent<UiCallProbe>();
  ProbeContext ctx;
  ctx.engine = &engine;
  ui::Event e;
  const Json good = Json::parse(R"([{"target": {"node": "Probe"}, "method": "Note", "arg": "hi"},
                                    {"target": {"node": "Probe"}, "method": "Amount", "arg": 1}])");
  EXPECT_TRUE(FieldCodec<ui::Event>::Read(good, e, ctx));
  // Stops the test here if an entry is missing, because the next check indexes the second one.
  ASSERT_EQ(e.persistentCalls().size(), 2u);
  // std::get throws unless the argument is held as a float, so this checks the stored type as well
  // as the number.
  EXPECT_EQ(std::get<float>(e.persistentCalls()[1].arg), 1.0f)
      << "an int converts to the float the operation takes";

  // In turn: a method that is not registered, text where a float is needed, a node that does not
  // exist, and a single object where a list belongs.
  for (const char* bad : {R"([{"target": {"node": "Probe"}, "method": "Missing"}])",
                          R"([{"target": {"node": "Probe"}, "method": "Amount", "arg": "x"}])",
                          R"([{"target": {"node": "Nobody"}, "method": "Ping"}])", R"({"method": "Ping"})"}) {
    // Cleared for each case, so that an error from the one before cannot satisfy the check.
    ctx.errors.clear();
    EXPECT_FALSE(FieldCodec<ui::Event>::Read(Json::parse(bad), e, ctx)) << bad;
    EXPECT_FALSE(ctx.errors.empty()) << bad;
  }
}

TEST_F(UiFixture, SliderRaisesValueChangedOncePerChangeAndNeverForTheSameValue) {
  auto* slider = engine.CreateNode("Slider", &scene)->AddComponent<ui::Slider>();
  std::vector<float> seen;
  // Of the calls below only 0.5 and the 2.0 clamped to 1 reach the listener. The repeats change
  // nothing, 0.25 is set silently and then repeated, and NaN is dropped.
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(2.0f);  // clamps to 1
  slider->SetValue(1.0f);  // already 1
  slider->SetValueWithoutNotify(0.25f);
  slider->SetValue(0.25f);
  // NaN is unequal to everything, itself included, so a plain test for change would let it
  // through; the slider must keep 0.25.
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);

  slider->wholeNumbers = true;
  // On a range of 0 to 10 in whole numbers 3.4 becomes 3, which is 0.3 of the way along.
  slider->maxValue = 10;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
}

TEST(ImageFill, AmountStaysWithinZeroAndOne) {
  struct Row {
    float in, out;
  };
  for (Row r :
       {Row{-0.5f, 0}, Row{0, 0}, Row{0.45f / 0.9f, 0.5f}, Row{1, 1}, Row{1.7f, 1},
        Row{std::numeric_limits<float>::quiet_NaN(), 0}, Row{std::numeric_limits<float>::infinity(), 1}}) {
    // A fresh image for each row, so a rejected value cannot pass by leaving an earlier result in
    // place.
    ui::Image image;
    image.SetFillAmount(r.in);
    EXPECT_FLOAT_EQ(image.fillAmount(), r.out) << r.in;
  }
  ui::Image fromScene;
  SimpleFieldContext ctx;
  // Sets the value through the field table, as scene loading does, instead of calling
  // SetFillAmount.
  ASSERT_TRUE(
      ui::Image::StaticType().FindField("fillAmount")->read(static_cast<Component*>(&fromScene), 3.0, ctx));
  EXPECT_FLOAT_EQ(fromScene.fillAmount(), 1.0f) << "scene values are clamped too";
}

TEST_F(UiFixture, WarningCanvasBuiltAtRunTimeLaysOutItsRedMessage) {
  // The same steps the VR switch takes to warn that VR is off.
  auto canvasNode = SceneNode::CreateDetached("WarningCanvas");
  canvasNode->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::ScreenSpaceOverlay;
  canvasNode->AddComponent<ui::CanvasScaler>();
  canvasNode->AddComponent<ui::GraphicRaycaster>();
  SceneNode* canvas = engine.Attach(std::move(canvasNode), scene);
  auto textNode = SceneNode::CreateDetached("WarningText");
  auto* rt = textNode->AddComponent<ui::RectTransform>();
  rt->anchoredPosition = {0, -60};
  rt->sizeDelta = {400, 200};
  auto* text = textNode->AddComponent<ui::Text>();
  text->text = "VR Mode turned off in preferences";
  text->font = "Arial.ttf";
  text->fontSize = 24;
  text->color = Color{1, 0, 0, 1};
  text->alignment = ui::TextAnchor::MiddleCenter;
  // `rt` and `text` stay usable after this, since moving the unique_ptr hands over the node
  // without relocating it.
  SceneNode* warning = engine.Attach(std::move(textNode), *canvas);
  Frame();

  EXPECT_EQ(engine.Find("WarningCanvas/WarningText"), warning);
  const ui::Rect r = ui::ScreenRectOf(*warning);
  // The screen's centre is (400, 300); 60 down gives (400, 240), and half of 400 x 200 on each
  // side gives x from 200 to 600 and y from 140 to 340, with y pointing up.
  EXPECT_EQ(r, (ui::Rect{{200, 140}, {600, 340}}));
  const ui::TextLayout layout = text->Layout();
  // With no quads the colour loop below would pass without checking anything.
  ASSERT_FALSE(layout.quads.empty());
  for (const auto& line : layout.lines) EXPECT_LE(line.width, 400.0f);
  for (const auto& q : layout.quads) EXPECT_EQ(q.color, Color::Red());
  EXPECT_NEAR(layout.bounds.center().x, 400, 0.5f);
  EXPECT_NEAR(layout.bounds.center().y, 240, 0.5f);
}

TEST_F(UiFixture, RectanglesFollowAnchorsPivotsAndTheCanvasScale) {
  SceneNode* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->GetComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
  // So the width ratio is 2 and the height ratio 1, and matchWidthOrHeight picks between them.
  scaler->referenceResolution = {400, 600};  // the 800 x 600 screen is twice as wide
  SceneNode* bar = MakeBox(*canvas, "Bar", {0, 0}, {0, 50});
  auto* rt = bar->GetComponent<ui::RectTransform>();
  // Anchored along the parent's top edge from side to side, a width of 0 means no difference from
  // the parent's width, and the pivot at the top makes the 50 units hang down.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  SceneNode* corner = MakeBox(*bar, "Corner", {10, -5}, {20, 20});
  auto* crt = corner->GetComponent<ui::RectTransform>();
  // Anchor and pivot are both the top left corner, so (10, -5) is the distance right and down from
  // the bar's corner.
  crt->anchorMin = crt->anchorMax = {0, 1};
  crt->pivot = {0, 1};

  struct Row {
    float match;
    float scale;
  };
  // Halfway between the two ratios is their geometric mean, the square root of 2 x 1, about 1.414,
  // and not 1.5.
  for (Row row : {Row{0, 2}, Row{1, 1}, Row{0.5f, std::sqrt(2.0f)}}) {
    scaler->matchWidthOrHeight = row.match;
    const float s = row.scale;
    EXPECT_NEAR(ui::CanvasScaleOf(*bar), s, 1e-5f);
    const ui::Rect b = ui::ScreenRectOf(*bar);
    // The bar spans the screen at any scale, while fixed sizes grow with it: at scale 2 its lower
    // edge is at 600 - 100 = 500 and the corner box is 40 wide, starting at 20.
    EXPECT_NEAR(b.min.x, 0, 1e-3f);
    EXPECT_NEAR(b.max.x, 800, 1e-3f);
    EXPECT_NEAR(b.max.y, 600, 1e-3f);
    EXPECT_NEAR(b.min.y, 600 - 50 * s, 1e-3f);
    const ui::Rect c = ui::ScreenRectOf(*corner);
    EXPECT_NEAR(c.min.x, 10 * s, 1e-3f);
    EXPECT_NEAR(c.max.y, 600 - 5 * s, 1e-3f);
    EXPECT_NEAR(c.width(), 20 * s, 1e-3f);
  }
}

TEST(RichText, TagsSplitTheTextIntoRunsAndUnknownTagsStayText) {
  ui::TextRun base;
  base.size = 36;
  base.color = Color::White();
  auto runs = ui::ParseRichText(
      "Coins: <b>12</b> <color=#FF0000>left <size=50%>now</size></color> <u>x</u> a<b", base);
  struct Want {
    const char* text;
    bool bold;
    Color color;
    float size;
  };
  // A percentage applies to the size in force, so 50% of 36 is 18. The two closing tags side by
  // side leave no empty run, and the unknown tag and the lone '<' stay within one run with the
  // text around them.
  const Want want[] = {{"Coins: ", false, Color::White(), 36}, {"12", true, Color::White(), 36},
                       {" ", false, Color::White(), 36},       {"left ", false, Color::Red(), 36},
                       {"now", false, Color::Red(), 18},       {" <u>x</u> a<b", false, Color::White(), 36}};
  ASSERT_EQ(runs.size(), std::size(want));
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, want[i].text) << i;
    EXPECT_EQ(runs[i].bold, want[i].bold) << i;
    EXPECT_EQ(runs[i].color, want[i].color) << i;
    EXPECT_FLOAT_EQ(runs[i].size, want[i].size) << i;
  }
  ui::RichLabel label;
  // Here the size is a plain number instead of a percentage, and letters of more than one byte
  // must come through whole.
  label.text = "<i>Dostępne</i> monety: <size=20>4</size>";
  EXPECT_EQ(label.plainText(), "Dostępne monety: 4");
  label.richText = false;
  EXPECT_EQ(label.plainText(), label.text);
}

}  // namespace solvane::test
