// The demo UI (two panels and buttons that switch them), built in code and
// from its scene file, driven through the play-script commands the headless
// runner uses.

#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/script/commands.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/panel_switcher.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace solvane::test {

namespace {

// Paths are taken relative to SOLVANE_SOURCE_DIR. A file that cannot be opened gives an empty
// string, not an error, so DemoScript would then return no lines.
std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs one script line to its end, a frame between calls; returns the failure, if any.
std::string RunLine(Engine& engine, const std::string& text) {
  // The text must be one that SplitWords accepts, since its result is dereferenced straight away,
  // and must hold at least one word, since at(0) throws on none.
  script::Line line{1, text, *script::SplitWords(text)};
  const script::CommandInfo* command = script::Find(line.words.at(0));
  if (!command) return "unknown command " + line.words[0];
  script::Context ctx(engine, line);
  // One context serves all the calls of the line, so a command that needs several frames can
  // measure time from here; `calls` is already 1 when it first runs.
  ctx.startedAt = engine.time().time;
  // A hundred frames of 1/60 s give a command about 1.7 seconds of engine time before it counts as
  // stuck.
  for (int frame = 0; frame < 100; ++frame) {
    ++ctx.calls;
    const script::Status s = command->run(ctx);
    // The step comes before the status is looked at, so input fed by a command's last call still
    // gets its frame before the next line or check runs.
    engine.Step(1.0f / 60);
    if (s == script::Status::Done) return {};
    if (s == script::Status::Failed) return ctx.failure.empty() ? "failed" : ctx.failure;
  }
  return "did not finish";
}

// The demo script without its scene-loading line (the scene is already built here).
std::vector<std::string> DemoScript() {
  std::vector<std::string> lines;
  std::istringstream in(SourceFile("tests/play/ui_demo.play"));
  // Only a '#' in the first column marks a comment; an indented one would be run as a command. The
  // other lines keep their order, which matters because each acts on the UI the earlier ones left.
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#' && !l.starts_with("load-scene")) lines.push_back(l);
  return lines;
}

// Resolves {"node": "path", "component": "Type"} inside one scene.
class DemoContext : public FieldContext {
 public:
  explicit DemoContext(Scene& scene) : scene_(scene) {}
  void Error(std::string_view m) override { errors.push_back(where + ": " + std::string(m)); }
  Object* ResolveReference(const Json& v, const TypeInfo* type) override {
    // Anything but an object finds no node and ends as an unresolved reference, recorded and
    // returned as null.
    SceneNode* n = v.is_object() ? scene_.FindByPath(v.value("node", "")) : nullptr;
    // A component named in the data wins over the type the field asks for. With no type from
    // either side the node itself is the result.
    const TypeInfo* want = v.contains("component") ? TypeRegistry::Find(v.value("component", "")) : type;
    Object* o = n && want ? static_cast<Object*>(n->GetComponent(*want)) : n;
    if (!o) Error("unresolved reference " + v.dump());
    return o;
  }
  // LoadDemoFile sets this to node path, component type and field name before each field is read,
  // so an error raised inside a reader tells where it came from.
  std::string where;
  std::vector<std::string> errors;

 private:
  Scene& scene_;
};

// A small reading of the scene file: nodes, components and fields, references
// resolved once the whole tree exists.
void LoadDemoFile(Engine& engine, Scene& scene, std::vector<std::string>& errors) {
  // `pending` keeps pointers into this document, so it has to outlive the loop that reads the
  // fields.
  const Json file = Json::parse(SourceFile("tests/assets/scenes/UiDemo.json"));
  struct Pending {
    Component* component;
    std::string path;
    const Json* fields;
  };
  std::vector<Pending> pending;
  // A std::function, because the lambda calls itself for the children. It returns a detached node
  // with its whole subtree in place, and paths grow on the way down: "Canvas", then
  // "Canvas/SettingsPanel".
  std::function<std::unique_ptr<SceneNode>(const Json&, const std::string&)> build =
      [&](const Json& j, const std::string& parentPath) {
        auto n = SceneNode::CreateDetached(j.at("name").get<std::string>());
        const std::string path = parentPath.empty() ? n->name() : parentPath + "/" + n->name();
        n->SetActive(j.value("active", true));
        // A named constant, so that both arms of the conditionals below are lvalues and yield
        // references. A temporary empty array there would make them copy, and the field pointers
        // put in `pending` would dangle after the loop.
        static const Json none = Json::array();
        // By reference: the field values are read after the whole tree exists.
        for (const Json& c : j.contains("components") ? j["components"] : none) {
          const TypeInfo* type = TypeRegistry::Find(c.at("type").get<std::string>());
          if (!type) {
            // An unknown type costs only that component; the rest of the node and its children are
            // still built.
            errors.push_back(path + ": unknown type " + c.at("type").dump());
            continue;
          }
          if (c.contains("fields"))
            pending.push_back({n->AddComponent(*type), path, &c["fields"]});
          else
            n->AddComponent(*type);
        }
        for (const Json& child : j.contains("children") ? j["children"] : none) {
          auto built = build(child, path);
          engine.Attach(std::move(built), *n);
        }
        return n;
      };
  std::vector<std::unique_ptr<SceneNode>> roots;
  for (const Json& j : file.at("nodes")) roots.push_back(build(j, ""));
  // The trees must be in the scene before any field is read, because references are looked up by
  // path there and may point to a node that comes later in the file.
  for (auto& r : roots) engine.Attach(std::move(r), scene);
  DemoContext ctx(scene);
  for (const Pending& p : pending)
    for (auto& [name, value] : p.fields->items()) {
      ctx.where = p.path + "." + p.component->GetType().name + "." + name;
      // Names are checked against the registered fields, so a misspelt one in the file becomes an
      // error and the remaining fields are still read.
      const FieldInfo* f = p.component->GetType().FindField(name);
      if (!f)
        ctx.Error("no such field");
      else
        f->read(p.component, value, ctx);
    }
  // Appended, because `errors` may already hold the unknown types found while building.
  errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
}

}  // namespace

// A test builds the tree first, in code or from the file, then lets a frame pass and plays script
// lines. A change to the tree has to be made in both places, since the two versions are held to
// the same script and events.
class UiDemo : public UiFixture {
 protected:
  // The same tree as tests/assets/scenes/UiDemo.json.
  void BuildInCode() {
    SceneNode* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->GetComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->matchWidthOrHeight = 0.5f;
    // Both buttons call this one switcher, so it sits on the canvas, above the panels it switches.
    auto* switcher = canvas->AddComponent<ui::PanelSwitcher>();
    auto panel = [&](const std::string& name, const std::string& title) {
      // Zero position and size are only a start: SetStretch on the next line ties the panel to its
      // parent.
      SceneNode* p = MakeBox(*canvas, name, {0, 0}, {0, 0});
      p->GetComponent<ui::RectTransform>()->SetStretch();
      SceneNode* t = MakeBox(*p, "Title", {0, 150}, {400, 60}, false);
      auto* text = t->AddComponent<ui::Text>();
      text->text = title;
      text->raycastTarget = false;
      return p;
    };
    auto wire = [&](ui::Button* b, const char* to) {
      // Drops the listener MakeButton added to record clicks, leaving just a call by method name,
      // the form a scene file can describe.
      b->onClick.RemoveAllListeners();
      b->onClick.persistentCalls().push_back({switcher, "ShowPanel", Arg{std::string(to)}});
    };
    SceneNode* main = panel("MainPanel", "Main menu");
    wire(MakeButton(*main, "ToSettings", {0, 0}, {200, 50}, "Settings"), "SettingsPanel");
    SceneNode* settings = panel("SettingsPanel", "Settings");
    SceneNode* volume = MakeBox(*settings, "Volume", {0, 40}, {300, 20});
    // Starting at 1 makes the later drag to 0.5 a real change, which raises a value event.
    volume->AddComponent<ui::Slider>()->SetValueWithoutNotify(1);
    volume->AddComponent<ui::DragEvents>();
    // Without a label MakeButton shows the node's name, so "click-text Back" finds this button.
    wire(MakeButton(*settings, "Back", {0, -60}, {200, 50}), "MainPanel");
    settings->SetActive(false);
  }

  // Stops at the first line that fails and puts that line before the reason; an empty result means
  // that every line passed.
  std::string RunDemoScript() {
    for (const std::string& line : DemoScript())
      if (std::string failure = RunLine(engine, line); !failure.empty()) return line + ": " + failure;
    return {};
  }

  // Records the drag and value events of the volume slider.
  void WatchVolume() {
    // The tree must exist by now. The path is found even while the settings panel is inactive, so
    // listeners can be added before the script opens it.
    auto* volume = scene.FindByPath("Canvas/SettingsPanel/Volume");
    volume->GetComponent<ui::DragEvents>()->onBeginDrag.AddListener([this] { events_.push_back("begin"); });
    volume->GetComponent<ui::DragEvents>()->onEndDrag.AddListener([this] { events_.push_back("end"); });
    volume->GetComponent<ui::Slider>()->onValueChanged.AddListener(
        [this](float v) { events_.push_back(fmt::format("value {}", v)); });
  }
  std::vector<std::string> events_;
};

TEST_F(UiDemo, CodeBuiltUiPlaysTheDemoScript) {
  BuildInCode();
  WatchVolume();
  Frame();
  EXPECT_EQ(RunDemoScript(), "");
  EXPECT_TRUE(scene.FindByPath("Canvas/MainPanel")->activeSelf());
  EXPECT_FALSE(scene.FindByPath("Canvas/SettingsPanel")->activeSelf());
  // Exactly one value event between begin and end: the drag takes the slider from 1 to 0.5 without
  // reporting steps on the way.
  EXPECT_EQ(events_, (std::vector<std::string>{"begin", "value 0.5", "end"}));
}

TEST_F(UiDemo, SceneFileDescribesTheSameUiAndPlaysTheSameScript) {
  std::vector<std::string> errors;
  LoadDemoFile(engine, scene, errors);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  WatchVolume();
  Frame();
  EXPECT_EQ(RunDemoScript(), "");
  EXPECT_EQ(events_, (std::vector<std::string>{"begin", "value 0.5", "end"}));
}

TEST_F(UiDemo, ScriptCommandsFailWithWhatStoodInTheWay) {
  BuildInCode();
  Frame();
  struct Row {
    const char* line;
    const char* failure;
  };
  // The rows share one UI and run in order. Each must fail without changing it, as later rows
  // still expect the main panel to be showing and Back to be hidden.
  for (Row row : {
           Row{"click Canvas/SettingsPanel/Back",
               "'Canvas/SettingsPanel/Back' is hidden (its parent 'Canvas/SettingsPanel' is inactive)"},
           Row{"click Canvas/Nowhere", "no node 'Canvas/Nowhere'"},
           Row{"click-text Back",
               "the control showing 'Back' cannot be clicked: 'Canvas/SettingsPanel/Back' is hidden (its "
               "parent 'Canvas/SettingsPanel' is inactive)"},
           Row{"click-text Launch", "no control shows the text 'Launch'"},
           Row{"expect-text Canvas/MainPanel/Title Settings",
               "'Canvas/MainPanel/Title' shows 'Main menu', expected 'Settings'"},
           Row{"expect-text-contains Canvas/MainPanel/Title Shop",
               "'Canvas/MainPanel/Title' shows 'Main menu', expected it to contain 'Shop'"},
           Row{"drag-slider Canvas/MainPanel/Title 0.5", "'Canvas/MainPanel/Title' has no Slider"},
           Row{"key-down Hyper", "unknown key 'Hyper'"},
           Row{"stick 1", "expected two numbers, found '1'"},
       }) {
    EXPECT_EQ(RunLine(engine, row.line), row.failure) << row.line;
  }

  // Covered and locked controls.
  SceneNode* main = scene.FindByPath("Canvas/MainPanel");
  // Added last and with an image, the 400 x 400 curtain lies over the 200 x 50 button at the same
  // centre and takes the pointer.
  MakeBox(*main, "Curtain", {0, 0}, {400, 400});
  Frame();
  EXPECT_EQ(RunLine(engine, "click Canvas/MainPanel/ToSettings"),
            "'Canvas/MainPanel/ToSettings' is covered by 'Canvas/MainPanel/Curtain'");
  // The curtain goes first, so that the button's own flag is the one thing left in the way.
  engine.Destroy(*main->FindChild("Curtain"));
  main->FindChild("ToSettings")->GetComponent<ui::Button>()->interactable = false;
  Frame();
  EXPECT_EQ(RunLine(engine, "click-text Settings"),
            "the control showing 'Settings' cannot be clicked: Button 'Canvas/MainPanel/ToSettings' is not "
            "interactable");
  // Neither refused click got through to ShowPanel.
  EXPECT_TRUE(main->activeSelf());
}

TEST_F(UiDemo, GazeClickAndInputCommandsFeedTheEngine) {
  BuildInCode();
  events->gazeMode = true;
  Frame();
  // The refused click must leave the main panel up, because the gaze-click that follows needs its
  // button at the screen's centre.
  EXPECT_EQ(RunLine(engine, "click Canvas/MainPanel/ToSettings"),
            "the EventSystem is in gaze mode; use gaze-click");
  EXPECT_EQ(RunLine(engine, "gaze-click"), "");
  EXPECT_TRUE(scene.FindByPath("Canvas/SettingsPanel")->activeSelf())
      << "the settings button sits at the centre";

  EXPECT_EQ(RunLine(engine, "key-down LeftShift"), "");
  // RunLine has already stepped a frame, so this also shows that a key stays down across frames
  // until key-up.
  EXPECT_TRUE(input::Input::GetKey(input::Key::LeftShift));
  EXPECT_EQ(RunLine(engine, "key-up LeftShift"), "");
  EXPECT_FALSE(input::Input::GetKey(input::Key::LeftShift));
  EXPECT_EQ(RunLine(engine, "pointer 12 34"), "");
  EXPECT_EQ(input::Input::mousePosition(), glm::vec2(12, 34));
  EXPECT_EQ(RunLine(engine, "stick 0 1"), "");
  EXPECT_FLOAT_EQ(input::Input::GetAxisRaw("Vertical"), 1);
}

}  // namespace solvane::test
