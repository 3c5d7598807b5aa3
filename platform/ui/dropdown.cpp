/*
 * Keeps a chosen index into a list of options, mirrors its text in a caption and builds the pop-up
 * list anew from scene nodes each time it opens. SetValue and SetValueWithoutNotify both go
 * through Store, which clamps the index and reports a change; SetValue passes that change on to
 * listeners. A click or a submit switches between Show and Hide, and an item's button calls
 * SetValue and then Hide. Whether the list is open is read from list_ alone.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

SOLVANE_RECORD(DropdownOptionData) {
  r.Field("text", &DropdownOptionData::text);
  r.Field("image", &DropdownOptionData::image);
}

namespace solvane::ui {

// The registration below stands outside the class, so it gets the address of the private value_
// through this friend.
struct DropdownFields {
  static constexpr auto value = &Dropdown::value_;
};

SOLVANE_REGISTER(Dropdown) {
  t.Field("options", &Dropdown::options);
  t.Field("value", DropdownFields::value);
  t.Field("captionText", &Dropdown::captionText);
  t.Field("itemHeight", &Dropdown::itemHeight);
  t.Field("onValueChanged", &Dropdown::onValueChanged);
  t.Method("SetValue", &Dropdown::SetValue);
  t.Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
  t.Method("Show", &Dropdown::Show);
  t.Method("Hide", &Dropdown::Hide);
}

// With three options, 7 is stored as 2 and -1 as 0. An empty list is handled apart, because clamp
// needs an upper bound that is not below the lower one.
bool Dropdown::Store(int index) {
  index = options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
  if (index == value_) return false;
  value_ = index;
  return true;
}

void Dropdown::SetValue(int index) {
  if (!Store(index)) return;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  Store(index);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

// The index returns to 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// options is public and can shrink below value_, so the range is checked again here; an index
// outside it blanks the caption.
void Dropdown::RefreshShownValue() {
  if (Text* caption = captionText.Get())
    caption->text = value_ >= 0 && value_ < int(options.size()) ? options[value_].text : std::string();
}

void Dropdown::OnPointerClick(const PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  if (isExpanded())
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  if (isExpanded() || !IsActive() || options.empty()) return;
  SceneNode* root = RootCanvasNodeOf(node());
  if (!root) return;
  Engine& engine = Engine::Current();
  // The list hangs under the root canvas as its last child, so it draws and
  // takes hits above everything else on the canvas.
  const float scale = CanvasScaleOf(node());
  const Rect canvas = ScreenRectOf(*root);
  const Rect own = ScreenRectOf(node());
  const int n = int(options.size());
  auto list = SceneNode::CreateDetached(node().name() + " List");
  auto* rt = list->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = glm::vec2(0);
  rt->pivot = {0, 1};
  // The anchor is the canvas's lower left corner and the pivot the list's top left, so the list
  // hangs from the dropdown's bottom edge. Pixels become canvas units: an edge 300 pixels above
  // the canvas's bottom gives 150 at scale 2.
  rt->anchoredPosition = (glm::vec2(own.min.x, own.min.y) - canvas.min) / scale;
  rt->sizeDelta = {own.width() / scale, itemHeight * float(n)};
  list->AddComponent<Image>();
  for (int i = 0; i < n; ++i) {
    auto item = SceneNode::CreateDetached("Item " + std::to_string(i) + ": " + options[i].text);
    auto* irt = item->AddComponent<RectTransform>();
    irt->anchorMin = {0, 1};
    irt->anchorMax = {1, 1};
    irt->pivot = {0.5f, 1};
    // Items stack down from the list's top edge: at a height of 30, item 2 starts 60 units below
    // it.
    irt->anchoredPosition = {0, -itemHeight * float(i)};
    irt->sizeDelta = {0, itemHeight};
    auto* image = item->AddComponent<Image>();
    if (i == value_) image->color = Color{0.8f, 0.8f, 0.8f, 1};
    auto* button = item->AddComponent<Button>();
    Ref<Dropdown> self(this);
    button->onClick.AddListener([self, i] {
      if (Dropdown* d = self.Get()) {
        d->SetValue(i);
        d->Hide();
      }
    });
    auto label = SceneNode::CreateDetached("Item Label");
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->SetStretch();
    lrt->sizeDelta = {-20, 0};
    auto* text = label->AddComponent<Text>();
    text->text = options[i].text;
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    if (Text* caption = captionText.Get()) {
      text->font = caption->font;
      text->fontSize = caption->fontSize;
    }
    engine.Attach(std::move(label), *item);
    engine.Attach(std::move(item), *list);
  }
  // Attached last, so the list joins the canvas with its items already in place.
  list_ = engine.Attach(std::move(list), *root);
}

void Dropdown::Hide() {
  SceneNode* list = list_.Get();
  // Forgotten before the list is deactivated, so isExpanded is already false for whatever that
  // sets off.
  list_.Reset();
  if (!list) return;
  list->SetActive(false);
  if (Engine* e = Engine::CurrentOrNull()) e->Destroy(*list);
}

}  // namespace solvane::ui
