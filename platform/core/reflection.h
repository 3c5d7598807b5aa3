#pragma once
// One table per type: its scene-settable fields and its callable operations,
// by their names. The scene loader, control wiring, scheduled calls, play
// scripts and the debug inspector all go through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace solvane {

class Component;
using Json = nlohmann::json;

// The argument of an operation called by name.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, Text };
std::string_view ArgKindName(ArgKind kind);
// Converts where no information is lost (an int to a float, a whole float to an int).
std::optional<Arg> ConvertArg(const Arg& value, ArgKind to);
// A scene file's value as an argument of the given kind.
std::optional<Arg> ArgFromJson(const Json& value, ArgKind to);
std::string ArgToString(const Arg& value);

// Old object id -> new object id, used when a template's copy points into itself.
using RefRemap = std::unordered_map<ObjectId, ObjectId, ObjectIdHash>;

// What field readers get from whoever applies the values (the scene loader):
// reference resolution and error reporting with the file / node / field named.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual void Error(std::string_view message) = 0;
  // componentType null: the value names a scene node. Returns null (after
  // reporting) when nothing matches; the field then reads as nothing.
  virtual Object* ResolveReference(const Json& value, const struct TypeInfo* componentType);
};

// Collects errors; references never resolve. For code that sets fields from
// plain values (tests, the inspector).
class SimpleFieldContext : public FieldContext {
 public:
  void Error(std::string_view message) override { errors.emplace_back(message); }
  std::vector<std::string> errors;
};

// Reads / writes a value of type V. Specialise for new field types.
template <class V, class Enable = void>
struct FieldCodec;

struct NoRemap {
  template <class V>
  static void Remap(V&, const RefRemap&) {}
};

template <>
struct FieldCodec<bool> : NoRemap {
  static bool Read(const Json& j, bool& out, FieldContext& ctx);
  static Json Write(const bool& v) { return v; }
};
template <>
struct FieldCodec<int> : NoRemap {
  static bool Read(const Json& j, int& out, FieldContext& ctx);
  static Json Write(const int& v) { return v; }
};
template <>
struct FieldCodec<float> : NoRemap {
  static bool Read(const Json& j, float& out, FieldContext& ctx);
  static Json Write(const float& v) { return v; }
};
template <>
struct FieldCodec<double> : NoRemap {
  static bool Read(const Json& j, double& out, FieldContext& ctx);
  static Json Write(const double& v) { return v; }
};
template <>
struct FieldCodec<std::string> : NoRemap {
  static bool Read(const Json& j, std::string& out, FieldContext& ctx);
  static Json Write(const std::string& v) { return v; }
};
template <>
struct FieldCodec<glm::vec2> : NoRemap {
  static bool Read(const Json& j, glm::vec2& out, FieldContext& ctx);
  static Json Write(const glm::vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<glm::vec3> : NoRemap {
  static bool Read(const Json& j, glm::vec3& out, FieldContext& ctx);
  static Json Write(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<glm::vec4> : NoRemap {
  static bool Read(const Json& j, glm::vec4& out, FieldContext& ctx);
  static Json Write(const glm::vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// "#RRGGBB" / "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with floats 0..1.
template <>
struct FieldCodec<Color> : NoRemap {
  static bool Read(const Json& j, Color& out, FieldContext& ctx);
  static Json Write(const Color& v) { return v.ToHex(); }
};
// Enums are written as their integer value.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : NoRemap {
  static bool Read(const Json& j, E& out, FieldContext& ctx) {
    int v = 0;
    if (!FieldCodec<int>::Read(j, v, ctx)) return false;
    out = E(v);
    return true;
  }
  static Json Write(const E& v) { return int(v); }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static bool Read(const Json& j, std::vector<V>& out, FieldContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected a list");
      return false;
    }
    std::vector<V> items(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) ok = FieldCodec<V>::Read(j[i], items[i], ctx) && ok;
    out = std::move(items);
    return ok;
  }
  static Json Write(const std::vector<V>& v) {
    Json a = Json::array();
    for (auto& item : v) a.push_back(FieldCodec<V>::Write(item));
    return a;
  }
  static void Remap(std::vector<V>& v, const RefRemap& map) {
    for (auto& item : v) FieldCodec<V>::Remap(item, map);
  }
};

// One settable field. `object` is the record itself, or for component types a
// Component* converted to void*.
struct FieldInfo {
  std::string name;
  std::function<bool(void* object, const Json& value, FieldContext& ctx)> read;
  std::function<Json(const void* object)> write;
  std::function<void(void* object, const RefRemap& map)> remap;
};

// Operations called by name take up to this many arguments.
inline constexpr size_t kMaxMethodArgs = 4;

struct MethodInfo {
  std::string name;
  // The argument of an operation that takes none or one (events and scheduled
  // calls pass at most one); None for one that takes several.
  ArgKind arg = ArgKind::None;
  std::function<void(Component& target, const Arg& arg)> invoke;  // empty when it takes several
  std::vector<ArgKind> args;                                      // every argument, in order
  std::function<void(Component& target, const std::vector<Arg>& args)> invokeWith;  // any count
};

enum HookFlag : uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view fieldName) const;  // own, then the bases'
  const MethodInfo* FindMethod(std::string_view methodName) const;
  bool IsA(const TypeInfo& other) const;
  // Base fields first, in declaration order.
  void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

class TypeRegistry {
 public:
  static void Add(const TypeInfo& type);
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

// Records are plain structs in scene data (catalogue entries, ad units...).
template <class R>
struct RecordFields;  // specialised by SOLVANE_DECLARE_RECORD

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class V>
  RecordBuilder& Field(std::string name, V R::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Json& j, FieldContext& ctx) {
          return FieldCodec<V>::Read(j, static_cast<R*>(o)->*member, ctx);
        },
        [member](const void* o) { return FieldCodec<V>::Write(static_cast<const R*>(o)->*member); },
        [member](void* o, const RefRemap& map) { FieldCodec<V>::Remap(static_cast<R*>(o)->*member, map); }});
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

bool ReadRecord(const std::vector<FieldInfo>& fields, std::string_view recordName, void* record,
                const Json& j, FieldContext& ctx);
Json WriteRecord(const std::vector<FieldInfo>& fields, const void* record);

template <class R>
struct FieldCodec<R, std::void_t<decltype(RecordFields<R>::Get())>> {
  static bool Read(const Json& j, R& out, FieldContext& ctx) {
    return ReadRecord(RecordFields<R>::Get(), RecordFields<R>::Name(), &out, j, ctx);
  }
  static Json Write(const R& v) { return WriteRecord(RecordFields<R>::Get(), &v); }
  static void Remap(R& v, const RefRemap& map) {
    for (auto& f : RecordFields<R>::Get()) f.remap(&v, map);
  }
};

#define SOLVANE_DECLARE_RECORD(R)                        \
  template <>                                            \
  struct solvane::RecordFields<R> {                      \
    static const std::vector<::solvane::FieldInfo>& Get(); \
    static constexpr std::string_view Name() { return #R; } \
  }

#define SOLVANE_RECORD(R)                                                          \
  static void SolvaneDescribeRecord_##R(::solvane::RecordBuilder<R>&);            \
  const std::vector<::solvane::FieldInfo>& solvane::RecordFields<R>::Get() {       \
    static const std::vector<::solvane::FieldInfo> fields = [] {                   \
      std::vector<::solvane::FieldInfo> f;                                         \
      ::solvane::RecordBuilder<R> b(f);                                            \
      SolvaneDescribeRecord_##R(b);                                                \
      return f;                                                                    \
    }();                                                                           \
    return fields;                                                                 \
  }                                                                                \
  static void SolvaneDescribeRecord_##R(::solvane::RecordBuilder<R>& r)

}  // namespace solvane
