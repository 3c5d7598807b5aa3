/*
 * Turns asset references in scene data into checked paths, and those paths into files on disk.
 * Reading takes null, a plain path or an object with a path and a kind, and changes the reference
 * only once the value has passed its checks. The path stays relative in memory; the root, shared
 * by the whole process, is joined on when the full path is asked for, so a root set later applies
 * to references already read.
 */
#include "platform/scene/asset_ref.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/paths.h"
#include "platform/core/source_tree.h"
#include "platform/scene/scene_file.h"

namespace solvane {

namespace {

// Indexed by the AssetKind value, and the parser casts the index back, so the order here must
// match the enum.
constexpr std::string_view kKindNames[] = {"any", "sprite", "texture", "audio", "font", "mesh", "text"};

// A variable that is set but empty counts as unset, so the next choice is tried.
std::string DefaultRoot() {
  if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return a;
  if (const char* s = std::getenv("SOLVANE_SOURCE_DIR"); s && *s) return std::string(s) + "/assets";
  return DefaultAssetsDirectory().string();
}

// The environment is read once, on the first call; later changes to it have no effect.
std::string& Root() {
  static std::string root = DefaultRoot();
  return root;
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) { return kKindNames[size_t(kind)]; }

bool ParseAssetKind(std::string_view name, AssetKind& out) {
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (kKindNames[i] == name) {
      out = AssetKind(i);
      return true;
    }
  }
  return false;
}

bool IsSafeAssetPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The bound includes the size itself so that a trailing slash is caught: for "a/" the start
  // becomes 2, the segment is empty and the path is refused.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    // The cast matters where char is signed: bytes of non-English UTF-8 names would be negative
    // there and be refused as control characters.
    for (char c : seg)
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == 0x7f) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

const std::string& AssetsRoot() { return Root(); }
void SetAssetsRoot(std::string root) { Root() = std::move(root); }

std::string AssetRef::FullPath() const {
  if (path.empty()) return {};
  std::string inAssets = AssetsRoot() + "/" + path;
  // With an error code the checks do not throw; a failed check counts as the file being absent.
  std::error_code ec;
  if (!std::filesystem::exists(inAssets, ec)) {
    // A file the build makes sits in the build folder, never in the source tree;
    // an installed game has it in its assets folder.
    std::string built = std::string(SOLVANE_BUILT_ASSETS) + "/" + path;
    if (std::filesystem::exists(built, ec)) return built;
  }
  // Also the answer when neither file exists, so a result does not prove there is a file.
  return inAssets;
}

bool FieldCodec<AssetRef>::Read(const Json& j, AssetRef& out, FieldContext& ctx) {
  if (j.is_null()) {
    // Only the path is cleared: the kind stays, since it is what limits the field on the next
    // read.
    out.path.clear();
    return true;
  }
  std::string path;
  AssetKind kind = out.kind;
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object()) {
    auto p = j.find("path");
    if (p == j.end() || !p->is_string()) {
      ctx.Error("an asset reference needs a text 'path'");
      return false;
    }
    path = p->get<std::string>();
    if (auto k = j.find("kind"); k != j.end()) {
      AssetKind given{};
      if (!k->is_string() || !ParseAssetKind(k->get<std::string>(), given)) {
        ctx.Error(fmt::format("'{}' is not an asset kind", BriefJson(*k)));
        return false;
      }
      // The kind already in the field is the limit. A Sprite field refuses "audio", while an Any
      // field takes on the kind given.
      if (out.kind != AssetKind::Any && given != out.kind) {
        ctx.Error(fmt::format("expected a {} asset, found a {} asset", AssetKindName(out.kind),
                              AssetKindName(given)));
        return false;
      }
      kind = given;
    }
  } else {
    ctx.Error(fmt::format("expected an asset path, found {}", j.type_name()));
    return false;
  }
  // Handled before the path check, which refuses an empty path; here it simply means no asset.
  if (path.empty()) {
    out.path.clear();
    return true;
  }
  if (!IsSafeAssetPath(path)) {
    ctx.Error(fmt::format("asset path '{}' must be relative and stay inside assets/", path));
    return false;
  }
  out.path = std::move(path);
  out.kind = kind;
  return true;
}

Json FieldCodec<AssetRef>::Write(const AssetRef& v) {
  // Each form written is one that Read accepts: null for no asset, a bare path for kind Any,
  // otherwise an object.
  if (v.path.empty()) return nullptr;
  if (v.kind == AssetKind::Any) return v.path;
  return Json{{"path", v.path}, {"kind", AssetKindName(v.kind)}};
}

}  // namespace solvane
