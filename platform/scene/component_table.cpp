/*
 * Writes a table row for each component type the registry can create, by making a sample of it and
 * reading its fields back through reflection, so the defaults shown are those of a freshly made
 * object. A value becomes compact JSON text, is cut to length and only then has its pipes escaped,
 * so a cut cannot part a backslash from its pipe. No state is kept between calls.
 */
#include "platform/scene/component_table.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace solvane {

namespace {

// Long defaults (lists of records) would drown the table; their start shows the shape.
constexpr size_t kLongestDefault = 48;

// JSON as a scene file would hold it, floats at the precision the fields keep.
std::string Compact(const Json& value) {
  // JSON holds the number as a double: 0.1f would print as 0.10000000149011612, but narrowed back
  // to float it prints as 0.1.
  if (value.is_number_float()) return fmt::format("{}", static_cast<float>(value.get<double>()));
  if (value.is_array()) {
    std::vector<std::string> items;
    for (const Json& v : value) items.push_back(Compact(v));
    return fmt::format("[{}]", fmt::join(items, ", "));
  }
  if (value.is_object()) {
    std::vector<std::string> items;
    for (auto it = value.begin(); it != value.end(); ++it)
      items.push_back(fmt::format("{}: {}", Json(it.key()).dump(), Compact(it.value())));
    return fmt::format("{{{}}}", fmt::join(items, ", "));
  }
  // Invalid UTF-8 is replaced here; the default handler would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string DefaultText(const Json& value) {
  std::string text = Compact(value);
  // A 60-byte text keeps its first 45 bytes and gains three dots, 48 in all.
  if (text.size() > kLongestDefault) text = text.substr(0, kLongestDefault - 3) + "...";
  return text;
}

}  // namespace

std::string MarkdownTableCell(std::string text) {
  // In "a|b" the pipe at 1 moves to 2 and the search resumes at 3; a step of one would find the
  // same pipe forever.
  for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.insert(at, "\\");
  return text;
}

std::string ComponentTableRows() {
  std::vector<const TypeInfo*> types = TypeRegistry::All();
  std::erase_if(types, [](const TypeInfo* t) { return !t->create; });
  std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  std::string rows;
  for (const TypeInfo* type : types) {
    std::unique_ptr<Component> sample = type->create();
    std::vector<std::string> fields;
    type->ForEachField([&](const FieldInfo& f) {
      if (f.name == "enabled") return;  // every component has it
      fields.push_back(fmt::format("`{}` = `{}`", f.name, MarkdownTableCell(DefaultText(f.write(sample.get())))));
    });
    const std::string base = type->base && type->base->name != "Component" && type->base->name != "Behaviour"
                                 ? type->base->name
                                 : "";
    rows += fmt::format("| `{}` | {} | {} |\n", type->name, base, fmt::join(fields, "<br>"));
  }
  return rows;
}

}  // namespace solvane
