/*
 * Looks up an app's icon by scanning a list of name and sprite pairs, which is registered as a
 * field along with the record type of its entries.
 */
#include "economy/sprites_manager.h"

#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(SpritesManager) { t.Field("sprites", &SpritesManager::sprites); }

AssetRef SpritesManager::GetSprite(const std::string& appName) const {
  for (const SpriteInfo& info : sprites) {
    // The first match ends the search even if its sprite is empty, so a later duplicate is not
    // consulted.
    if (info.appName != appName) continue;
    Log::Info("Sprite {}", info.sprite.empty() ? std::string("null") : info.sprite.path);
    return info.sprite;
  }
  return AssetRef(AssetKind::Sprite);
}

}  // namespace solvane

using solvane::SpriteInfo;

SOLVANE_RECORD(SpriteInfo) {
  r.Field("appName", &SpriteInfo::appName);
  r.Field("sprite", &SpriteInfo::sprite);
}
