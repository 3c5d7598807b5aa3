#include "economy/item_settings.h"

#include <variant>

#include "economy/shop_manager.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/scene/node_lookup.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(ItemSettings) {
  using M = ItemSettings;
  t.Field("StartSceneManager", &M::StartSceneManager);
  t.Field("spritesManagerObj", &M::spritesManagerObj);
  t.Field("ItemTitleObj", &M::ItemTitleObj);
  t.Field("ItemIconObj", &M::ItemIconObj);
  t.Field("currentItem", &M::currentItem);
  t.Field("imageIcon", &M::imageIcon);
  t.Field("textTitle", &M::textTitle);
  t.Method("SetItemPropertiesInvoke", &M::SetItemPropertiesInvoke);
}

void ItemSettings::Start() {
  StartSceneManager = FindStartSceneManager();
  spritesManagerObj = FindNamedNode("SpritesManager");
  ItemTitleObj = node().FindChild("ItemTitle");
  ItemIconObj = node().FindChild("ItemIcon");
  imageIcon = ComponentOn<ui::Image>(ItemIconObj);
  textTitle = ComponentOn<ui::Label>(ItemTitleObj);
}

void ItemSettings::OnEnable() {
  if (auto* manager = StartSceneManager.Get())
    if (!manager->currentItem.empty()) currentItem = manager->currentItem;
  // The panel opens showing its item: never an empty white icon, nor the last
  // item's title and icon, for the half second until the scheduled fill. On
  // the first opening start has not run yet, so the children are found here.
  const Ref<ui::Image> icon = imageIcon ? imageIcon : ComponentOn<ui::Image>(node().FindChild("ItemIcon"));
  const Ref<ui::Label> title = textTitle ? textTitle : ComponentOn<ui::Label>(node().FindChild("ItemTitle"));
  Fill(icon, title, false);
  Invoke("SetItemPropertiesInvoke", 0.5f);
}

void ItemSettings::SetItemPropertiesInvoke() { SetItemProperties(imageIcon, textTitle); }

void ItemSettings::SetItemProperties(const Ref<ui::Image>& icon, const Ref<ui::Label>& title) {
  Fill(icon, title, true);
}

void ItemSettings::Fill(const Ref<ui::Image>& icon, const Ref<ui::Label>& title, bool report) {
  const auto* manager = StartSceneManager.Get();
  std::optional<AppDetail> titleDetail, iconDetail;
  if (manager) {
    titleDetail = manager->CheckAppDetails(currentItem, "AppTitle");
    iconDetail = manager->CheckAppDetails(currentItem, "AppIcon");
  }
  // An empty catalogue value counts as none: the panel keeps what it showed.
  const std::string* titleText = titleDetail ? std::get_if<std::string>(&*titleDetail) : nullptr;
  const AssetRef* sprite = iconDetail ? std::get_if<AssetRef>(&*iconDetail) : nullptr;
  if (titleText && titleText->empty()) titleText = nullptr;
  if (sprite && sprite->empty()) sprite = nullptr;

  if (sprite) {
    if (ui::Image* image = icon.Get()) image->sprite = sprite->path;
  } else if (report) {
    Log::Warning("AppIcon for {} not found!", currentItem);
  }
  if (titleText && title) {
    ui::SetText(title, *titleText);
  } else if (report) {
    Log::Warning("AppTitle for {} not found or textTitle is null!", currentItem);
  }
}

}  // namespace solvane
