#pragma once
// A reference to a file under assets/ (a sprite, an audio clip, a font...).
// Scene files name assets by a path relative to assets/; the path is checked
// when it is read so that no scene can point outside assets/. The modules that
// use an asset resolve it against AssetsRoot().

#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace solvane {

enum class AssetKind { Any, Sprite, Texture, Audio, Font, Mesh, Text };

std::string_view AssetKindName(AssetKind kind);
// False when the name is not a kind.
bool ParseAssetKind(std::string_view name, AssetKind& out);

struct AssetRef {
  std::string path;  // relative to assets/, '/' separated; empty: no asset
  AssetKind kind = AssetKind::Any;

  AssetRef() = default;
  explicit AssetRef(AssetKind k) : kind(k) {}
  AssetRef(AssetKind k, std::string p) : path(std::move(p)), kind(k) {}

  bool empty() const { return path.empty(); }
  explicit operator bool() const { return !path.empty(); }
  // The file on disk (AssetsRoot() joined with the path, or the build folder's
  // generated-assets/ when only the build has made it); empty when there is no asset.
  std::string FullPath() const;
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

// True for a relative path of plain segments: no "..", ".", empty segments,
// backslashes, drive letters or control characters, not absolute.
bool IsSafeAssetPath(std::string_view path);

// The assets directory. Defaults to $SOLVANE_ASSETS, else $SOLVANE_SOURCE_DIR/assets,
// else "assets"; the runner sets it from its options.
const std::string& AssetsRoot();
void SetAssetsRoot(std::string root);

// In a scene file: "sprites/coin.png", or {"path": "sprites/coin.png", "kind": "sprite"}.
// A field whose AssetRef has a kind only takes assets of that kind.
template <>
struct FieldCodec<AssetRef> : NoRemap {
  static bool Read(const Json& j, AssetRef& out, FieldContext& ctx);
  static Json Write(const AssetRef& v);
};

}  // namespace solvane
