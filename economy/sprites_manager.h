#pragma once
// A table of app icons kept in the start scene.

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"

namespace solvane {

struct SpriteInfo {
  std::string appName;
  AssetRef sprite{AssetKind::Sprite};
};

class SpritesManager : public Behaviour {
  SOLVANE_COMPONENT(SpritesManager, Behaviour)

  std::vector<SpriteInfo> sprites;

  // The sprite of the first entry named `appName` (logged); an empty
  // reference when there is no such entry.
  AssetRef GetSprite(const std::string& appName) const;
};

}  // namespace solvane

SOLVANE_DECLARE_RECORD(solvane::SpriteInfo);
