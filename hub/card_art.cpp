/*
 * Replaces catalogue pictures whose files are absent with glyphs, and fills the picture and title
 * of a panel from the current catalogue item. CardArt rewrites the manager's catalogue in place
 * and then the images already in the grid, so both agree; LoadingPicture reads that same catalogue
 * each time it is enabled and so picks up the replaced paths.
 */
#include "hub/card_art.h"

#include <filesystem>
#include <map>

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/scene/asset_ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(CardArt) {
  t.Field("StartSceneManager", &CardArt::StartSceneManager);
  t.Field("cards", &CardArt::cards);
  t.Field("backdrop", &CardArt::backdrop);
  t.Field("glyphFolder", &CardArt::glyphFolder);
}

SOLVANE_REGISTER(LoadingPicture) {
  t.Field("picture", &LoadingPicture::picture);
  t.Field("title", &LoadingPicture::title);
}

namespace {

bool Exists(const std::string& path) {
  // The error_code overload makes a failed file query count as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(AssetRef(AssetKind::Sprite, path).FullPath(), ec);
}

}  // namespace

void CardArt::Awake() {
  auto* manager = StartSceneManager.Get();
  if (!manager) return;
  // Missing picture -> its glyph, for every place that names the picture.
  std::map<std::string, std::string> glyphs;
  std::string first;
  for (AppObject& app : manager->appList) {
    if (app.AppIcon.empty() || Exists(app.AppIcon.path)) continue;
    // Only the file name is kept: with the default folder, "shots/Demo.png" becomes
    // "icons/Demo.png".
    const std::string glyph = glyphFolder + "/" + std::filesystem::path(app.AppIcon.path).filename().string();
    if (first.empty()) first = app.AppIcon.path;
    glyphs[app.AppIcon.path] = glyph;
    app.AppIcon.path = glyph;
  }
  // Counts distinct paths, so two apps sharing one missing picture add one.
  missing_ = int(glyphs.size());
  if (SceneNode* grid = cards.Get())
    for (ui::Image* image : grid->GetComponentsInChildren<ui::Image>(true))
      if (auto g = glyphs.find(image->sprite); g != glyphs.end()) image->sprite = g->second;
  // A backdrop with an empty sprite path is left as it is; only a named but absent file hides its
  // node.
  if (ui::Image* back = backdrop.Get(); back && !back->sprite.empty() && !Exists(back->sprite))
    back->node().SetActive(false);
  if (missing_)
    Log::Warning(
        "CardArt: {} of {} shop pictures were not rendered by the build (first '{}'): the cards show "
        "their glyphs",
        missing_, manager->appList.size(), first);
}

void LoadingPicture::OnEnable() {
  const auto* manager = FindStartSceneManager();
  if (!manager) return;
  const auto icon = manager->CheckAppDetails(manager->currentItem, "AppIcon");
  const AssetRef* sprite = icon ? std::get_if<AssetRef>(&*icon) : nullptr;
  // Shown as the scene has it; a screen that hides its picture later (the
  // interstitial's ready look) keeps it hidden.
  if (ui::Image* image = picture.Get()) {
    if (sprite && !sprite->empty())
      image->sprite = sprite->path;
    else
      image->node().SetActive(false);
  }
  const auto name = manager->CheckAppDetails(manager->currentItem, "AppTitle");
  const std::string* text = name ? std::get_if<std::string>(&*name) : nullptr;
  // Falls back to the item's own name when the title is missing or empty.
  ui::SetText(title, text && !text->empty() ? *text : manager->currentItem);
}

}  // namespace solvane
