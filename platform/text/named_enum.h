/*
 * Converts enums to and from Json through a table of names that the caller passes in. The index in
 * the table is the enum's value, so the enumerators must count up from 0 without gaps, in the
 * table's order.
 */
#pragma once
// Scene values of UI enums: written by name ("MiddleCenter"), read by name or
// by their integer value.

#include <fmt/format.h>

#include <span>
#include <string_view>

#include "platform/core/reflection.h"

namespace solvane::ui {

template <class E>
bool ReadNamedEnum(const Json& j, E& out, FieldContext& ctx, std::span<const std::string_view> names) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // A number outside the table falls through to the error below and leaves out unchanged.
    if (v >= 0 && v < (long long)names.size()) {
      out = E(v);
      return true;
    }
  } else if (j.is_string()) {
    const auto s = j.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == s) {
        out = E(i);
        return true;
      }
  }
  std::string list;
  for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  ctx.Error(fmt::format("expected one of {}, found {}", list, j.dump()));
  return false;
}

template <class E>
Json WriteNamedEnum(E v, std::span<const std::string_view> names) {
  size_t i = size_t(v);
  // A value without a name is written as its number, which ReadNamedEnum refuses with the same
  // table.
  return i < names.size() ? Json(names[i]) : Json(int(v));
}

}  // namespace solvane::ui
