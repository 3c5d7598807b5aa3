/*
 * Moves values between JSON, the Arg variant and C++ fields, and looks up types, fields and
 * methods by name. ReadRecord matches each JSON key to a FieldInfo and calls its read function,
 * which for fields made by RecordBuilder ends in a FieldCodec reader. The number, text, vector and
 * colour readers here report a bad value through the FieldContext, return false and assign their
 * output only on success. TypeInfo lookups climb the base chain, and the registry holds pointers
 * to the tables given to it.
 */
#include "platform/core/reflection.h"

#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

namespace solvane {

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::Text: return "text";
  }
  // Reached only by a value outside the enumerators.
  return "none";
}

std::optional<Arg> ConvertArg(const Arg& value, ArgKind to) {
  switch (to) {
    // Asking for None succeeds for any value and drops it, so a caller that cares must check the
    // value first.
    case ArgKind::None: return Arg{};
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&value)) return Arg{*i};
      if (auto* f = std::get_if<float>(&value)) {
        // As a float, 2147483647 rounds up to 2147483648, so the strict comparison keeps out
        // magnitudes that would overflow the cast. 3.0 becomes 3; 2.5, infinity and NaN end in
        // nullopt.
        if (std::isfinite(*f) && *f == std::floor(*f) && std::fabs(*f) < 2147483647.0f) return Arg{int(*f)};
      }
      if (auto* b = std::get_if<bool>(&value)) return Arg{*b ? 1 : 0};
      return std::nullopt;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&value)) return Arg{*f};
      if (auto* i = std::get_if<int>(&value)) return Arg{float(*i)};
      return std::nullopt;
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&value)) return Arg{*b};
      if (auto* i = std::get_if<int>(&value)) {
        // 2 is refused rather than taken as true, and a float is not accepted even when it is 1.0.
        if (*i == 0 || *i == 1) return Arg{*i == 1};
      }
      return std::nullopt;
    case ArgKind::Text:
      if (auto* s = std::get_if<std::string>(&value)) return Arg{*s};
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Arg> ArgFromJson(const Json& value, ArgKind to) {
  Arg raw;
  if (value.is_null()) raw = std::monostate{};
  else if (value.is_boolean()) raw = value.get<bool>();
  else if (value.is_number_integer()) {
    auto v = value.get<long long>();
    // Compared in 64 bits before narrowing: 3000000000 is refused here, where a plain cast would
    // turn it into another number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    raw = int(v);
  } else if (value.is_number()) raw = value.get<float>();
  else if (value.is_string()) raw = value.get<std::string>();
  else return std::nullopt;
  // ConvertArg would accept anything for None, so a value other than null has to be refused before
  // reaching it.
  if (to == ArgKind::None) return std::holds_alternative<std::monostate>(raw) ? std::optional<Arg>(raw) : std::nullopt;
  return ConvertArg(raw, to);
}

std::string ArgToString(const Arg& value) {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int i) const { return std::to_string(i); }
    // fmt writes the shortest text that reads back as the same float: 0.1, where std::to_string
    // gives 0.100000.
    std::string operator()(float f) const { return fmt::format("{}", f); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, value);
}

// Inherited by contexts that do not override it, SimpleFieldContext among them: node and component
// references alike are reported and read as null.
Object* FieldContext::ResolveReference(const Json&, const TypeInfo*) {
  Error("references are not available here");
  return nullptr;
}

namespace {

std::string KindOf(const Json& j) { return j.type_name(); }

}  // namespace

bool FieldCodec<bool>::Read(const Json& j, bool& out, FieldContext& ctx) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  // The integers 0 and 1 pass as bools; 2, or 1.0 written with a decimal point, falls through to
  // the error.
  if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) {
    out = j.get<long long>() == 1;
    return true;
  }
  ctx.Error(fmt::format("expected a bool, found {}", KindOf(j)));
  return false;
}

bool FieldCodec<int>::Read(const Json& j, int& out, FieldContext& ctx) {
  if (j.is_number_integer()) {
    auto v = j.get<long long>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      out = int(v);
      return true;
    }
    ctx.Error(fmt::format("integer {} does not fit in 32 bits", v));
    return false;
  }
  ctx.Error(fmt::format("expected an integer, found {}", KindOf(j)));
  return false;
}

namespace {

// A number of the file as a float; past the float's range it would be
// infinity, which nothing downstream expects, so it is refused.
bool ToFloat(const Json& j, float& out, FieldContext& ctx, std::string_view name = {}) {
  // Read as a double first, so that 1e39 is still finite and can be named in the message; a float
  // ends near 3.4e38. A non-empty name goes before the value, as in "x 1e39 is out of...".
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) {
    ctx.Error(fmt::format("{}{}{} is out of a float's range (at most {:g})", name, name.empty() ? "" : " ",
                          j.dump(), double(std::numeric_limits<float>::max())));
    return false;
  }
  out = float(d);
  return true;
}

}  // namespace

bool FieldCodec<float>::Read(const Json& j, float& out, FieldContext& ctx) {
  if (j.is_number()) return ToFloat(j, out, ctx);
  ctx.Error(fmt::format("expected a number, found {}", KindOf(j)));
  return false;
}

bool FieldCodec<double>::Read(const Json& j, double& out, FieldContext& ctx) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  ctx.Error(fmt::format("expected a number, found {}", KindOf(j)));
  return false;
}

bool FieldCodec<std::string>::Read(const Json& j, std::string& out, FieldContext& ctx) {
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  ctx.Error(fmt::format("expected a text, found {}", KindOf(j)));
  return false;
}

namespace {

// Accepts an array of exactly N numbers or an object with the keys x, y, z, w up to N; other keys
// are ignored. The vector codecs pass the address of out.x, so the components must lie next to
// each other in memory.
template <int N>
bool ReadFloats(const Json& j, float* out, FieldContext& ctx, const char* what) {
  static const char* names[] = {"x", "y", "z", "w"};
  if (j.is_array() && j.size() == N) {
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) {
        ctx.Error(fmt::format("expected {} numbers for a {}", N, what));
        return false;
      }
    }
    // Filled completely before the copy, so a bad third number does not leave the caller with two
    // new components and an old one.
    float tmp[N];
    for (int i = 0; i < N; ++i)
      if (!ToFloat(j[i], tmp[i], ctx, names[i])) return false;
    std::copy(tmp, tmp + N, out);
    return true;
  }
  if (j.is_object()) {
    float tmp[N];
    for (int i = 0; i < N; ++i) {
      auto it = j.find(names[i]);
      if (it == j.end() || !it->is_number()) {
        ctx.Error(fmt::format("a {} needs a number '{}'", what, names[i]));
        return false;
      }
      if (!ToFloat(*it, tmp[i], ctx, names[i])) return false;
    }
    std::copy(tmp, tmp + N, out);
    return true;
  }
  // An array of the wrong length also ends here, not only a value of another type.
  ctx.Error(fmt::format("expected a {} ([{} numbers]), found {}", what, N, KindOf(j)));
  return false;
}

}  // namespace

bool FieldCodec<glm::vec2>::Read(const Json& j, glm::vec2& out, FieldContext& ctx) {
  return ReadFloats<2>(j, &out.x, ctx, "2D vector");
}
bool FieldCodec<glm::vec3>::Read(const Json& j, glm::vec3& out, FieldContext& ctx) {
  return ReadFloats<3>(j, &out.x, ctx, "3D vector");
}
bool FieldCodec<glm::vec4>::Read(const Json& j, glm::vec4& out, FieldContext& ctx) {
  return ReadFloats<4>(j, &out.x, ctx, "4D vector");
}

bool FieldCodec<Color>::Read(const Json& j, Color& out, FieldContext& ctx) {
  if (j.is_string()) {
    if (auto c = Color::FromHex(j.get<std::string>())) {
      out = *c;
      return true;
    }
    ctx.Error(fmt::format("'{}' is not a colour (#RRGGBB or #RRGGBBAA)", j.get<std::string>()));
    return false;
  }
  // Only a three-element array is singled out. Anything else that is not a text goes to the
  // four-number reader, so an object must give x, y, z and w, with w as the alpha.
  if (j.is_array() && j.size() == 3) {
    float c[3];
    if (!ReadFloats<3>(j, c, ctx, "colour")) return false;
    out = {c[0], c[1], c[2], 1};
    return true;
  }
  float c[4];
  if (!ReadFloats<4>(j, c, ctx, "colour")) return false;
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Fields without a key in the JSON keep the value the record already has, which is how defaults
// survive. On failure the fields that did read are still set.
bool ReadRecord(const std::vector<FieldInfo>& fields, std::string_view recordName, void* record,
                const Json& j, FieldContext& ctx) {
  if (!j.is_object()) {
    ctx.Error(fmt::format("expected a {} record, found {}", recordName, KindOf(j)));
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* field = nullptr;
    // The scan does not stop at a match, so of two fields with one name the later is used.
    for (auto& f : fields)
      if (f.name == it.key()) field = &f;
    if (!field) {
      ctx.Error(fmt::format("{} has no field '{}'", recordName, it.key()));
      ok = false;
      continue;
    }
    // The read stands left of && so that it runs even after an earlier failure; swapped, the first
    // bad field would keep the rest from being read and reported.
    ok = field->read(record, it.value(), ctx) && ok;
  }
  return ok;
}

// The default nlohmann object sorts its keys, so the output is in name order, not declaration
// order.
Json WriteRecord(const std::vector<FieldInfo>& fields, const void* record) {
  Json o = Json::object();
  for (auto& f : fields) o[f.name] = f.write(record);
  return o;
}

// Starts at the most derived type, so its field hides a base field of the same name. The result
// points into that type's vector and dangles if the vector is changed.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == methodName) return &m;
  return nullptr;
}

// Types are compared by address, so a copied TypeInfo is a different type; a type is also itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Hidden base fields are visited too: a name declared in both base and derived type comes up
// twice.
void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
  if (base) base->ForEachField(fn);
  for (auto& f : fields) fn(f);
}

namespace {

// Built on first call, so types can be added from static initialisers in whatever order they run.
// std::less<> lets Find search with a string_view without making a string.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
  static std::map<std::string, const TypeInfo*, std::less<>> types;
  return types;
}

}  // namespace

// Stores the address only, so the TypeInfo must outlive its use through the registry. A second
// type with the same name replaces the first.
void TypeRegistry::Add(const TypeInfo& type) { Types()[type.name] = &type; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second;
}

// The map's order makes the list sorted by name.
std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [_, t] : Types()) out.push_back(t);
  return out;
}

}  // namespace solvane
