#include "platform/script/commands.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/core/log.h"

namespace solvane::script {

namespace {

std::map<std::string, CommandInfo, std::less<>>& Commands() {
  static std::map<std::string, CommandInfo, std::less<>> commands;
  return commands;
}

}  // namespace

const std::string& Context::Arg(size_t i) const {
  static const std::string empty;
  return i + 1 < line.words.size() ? line.words[i + 1] : empty;
}

std::optional<int> Context::IntArg(size_t i) const {
  const std::string& w = Arg(i);
  int v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (w.empty() || ec != std::errc() || p != w.data() + w.size()) return std::nullopt;
  return v;
}

std::optional<float> Context::FloatArg(size_t i) const {
  const std::string& w = Arg(i);
  float v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (w.empty() || ec != std::errc() || p != w.data() + w.size()) return std::nullopt;
  return v;
}

std::string Context::Rest(size_t i) const {
  std::string out;
  for (size_t k = i + 1; k < line.words.size(); ++k) {
    if (!out.empty()) out += ' ';
    out += line.words[k];
  }
  return out;
}

void Register(CommandInfo info) {
  auto& c = Commands();
  if (c.count(info.name)) Log::Error("Play-script command '{}' is registered twice", info.name);
  std::string name = info.name;
  c[name] = std::move(info);
}

const CommandInfo* Find(std::string_view name) {
  auto it = Commands().find(name);
  return it == Commands().end() ? nullptr : &it->second;
}

std::vector<const CommandInfo*> All() {
  std::vector<const CommandInfo*> out;
  for (auto& [_, c] : Commands()) out.push_back(&c);
  return out;
}

std::optional<std::vector<std::string>> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string w;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '\\' && i < text.size()) {
          w += text[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') w += text[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace solvane::script
