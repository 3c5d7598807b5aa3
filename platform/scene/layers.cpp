/*
 * Keeps one table of layer names for the whole process and translates between names, indices and
 * bit masks. An empty entry marks a free layer, and the lookups rely on that. The JSON readers go
 * through the same table, so custom names must be set before a scene that uses them is read.
 */
#include "platform/scene/layers.h"

#include <fmt/format.h>

#include <array>

namespace solvane {

namespace {

// Built on the first call, so it is ready whenever it is first needed. Entries not set here start
// out free.
std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this an empty name would match the first free layer.
  if (name.empty()) return -1;
  auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[size_t(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[size_t(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  // Unsigned, so that shifting into bit 31 is well defined. "Default" and "UI" give 1 | 32 = 33.
  unsigned bits = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer >= 0) bits |= 1u << layer;
  }
  return int(bits);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  // The built-in layers keep their names: physics and the UI rely on them.
  const bool builtIn = layer <= 5 && layer != 3;
  if (layer < 0 || layer >= kLayerCount || builtIn) return false;
  // Duplicates are not refused; NameToLayer then returns the lowest index.
  Names()[size_t(layer)] = std::move(name);
  return true;
}

void LayerMask::ResetNames() {
  auto& names = Names();
  for (auto& n : names) n.clear();
  // Must stay the same as the initial table in Names().
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& out, FieldContext& ctx) {
  if (j.is_number_integer()) {
    int bits = 0;
    if (!FieldCodec<int>::Read(j, bits, ctx)) return false;
    out.value = bits;
    return true;
  }
  if (!j.is_array()) {
    ctx.Error(
        fmt::format("expected a layer mask (an int or a list of layer names), found {}", j.type_name()));
    return false;
  }
  unsigned bits = 0;
  bool ok = true;
  // Entries may be names or indices: "UI" and 8 give 32 | 256 = 288. A bad entry is reported and
  // skipped, and `out` still receives the rest although the result is false.
  for (auto& item : j) {
    int layer = -1;
    if (!ReadLayer(item, layer, ctx)) {
      ok = false;
      continue;
    }
    bits |= 1u << layer;
  }
  out.value = int(bits);
  return ok;
}

bool ReadLayer(const Json& j, int& out, FieldContext& ctx) {
  if (j.is_number_integer()) {
    // Checked at full width: 4294967296 cut down to an int would pass as layer 0.
    long long v = j.get<long long>();
    if (v < 0 || v >= LayerMask::kLayerCount) {
      ctx.Error(fmt::format("layer {} is out of range 0..{}", v, LayerMask::kLayerCount - 1));
      return false;
    }
    out = int(v);
    return true;
  }
  if (j.is_string()) {
    int layer = LayerMask::NameToLayer(j.get<std::string>());
    if (layer < 0) {
      ctx.Error(fmt::format("no layer is named '{}'", j.get<std::string>()));
      return false;
    }
    out = layer;
    return true;
  }
  ctx.Error(fmt::format("expected a layer (an index or a name), found {}", j.type_name()));
  return false;
}

}  // namespace solvane
