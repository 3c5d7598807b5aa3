#pragma once
// The 32 node layers and their names. Scenes may name the free layers; physics
// and cameras filter by masks built from the names.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace solvane {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;

  LayerMask() = default;
  constexpr explicit LayerMask(int bits) : value(bits) {}

  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Empty for a free layer or an index out of range.
  static std::string LayerToName(int layer);
  // Bits of every named layer; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  template <class... Names>
  static int GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }
  // False (and nothing changes) for an index out of range or a built-in layer
  // (0, 1, 2, 4, 5). An empty name frees the layer.
  static bool SetLayerName(int layer, std::string name);
  // Back to the built-in names (tests).
  static void ResetNames();

  bool Contains(int layer) const { return layer >= 0 && layer < kLayerCount && (value >> layer) & 1; }
  friend bool operator==(LayerMask, LayerMask) = default;

  int value = 0;
};

// An int, or a list of layer names: ["Default", "UI"].
template <>
struct FieldCodec<LayerMask> : NoRemap {
  static bool Read(const Json& j, LayerMask& out, FieldContext& ctx);
  static Json Write(const LayerMask& v) { return v.value; }
};

// A node's layer in a scene file: its index or its name.
bool ReadLayer(const Json& j, int& out, FieldContext& ctx);

}  // namespace solvane
