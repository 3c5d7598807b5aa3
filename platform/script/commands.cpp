/*
 * Keeps the registry of play-script commands and checks a script line's words against what each
 * command's usage text allows. Register() has ParseUsage() turn the usage into a parameter list
 * once, and CheckWords() later matches words to that list from left to right. SplitWords() cuts a
 * line into words, with the command name expected first, so argument i sits at words[i + 1]. The
 * Context readers fetch arguments by that index and convert them with the same number parsers the
 * checker uses.
 */
#include "platform/script/commands.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <regex>

#include "platform/core/compat.h"  // floating-point from_chars
#include "platform/core/log.h"

namespace solvane::script {

namespace {

// Built on first call, so a command can be registered during static initialization whatever the
// order of the source files. std::less<> lets Find() look up a string_view without making a
// string.
std::map<std::string, CommandInfo, std::less<>>& Commands() {
  static std::map<std::string, CommandInfo, std::less<>> commands;
  return commands;
}

constexpr double kDay = 86400;

// Placeholders that must be numbers, with their range.
struct NumberPlaceholder {
  std::string_view name;
  Param::Kind kind;
  double min, max;
};
// Both bounds are inclusive. An uppercase placeholder not listed here, other than REGEX, accepts
// any word.
constexpr NumberPlaceholder kNumbers[] = {
    {"SECONDS", Param::Kind::Number, 0, kDay},       {"DELTA", Param::Kind::Number, -1e9, 1e9},
    {"N", Param::Kind::Integer, 0, 10'000'000},      {"X", Param::Kind::Number, -1e6, 1e6},
    {"Y", Param::Kind::Number, -1e6, 1e6},           {"YAW", Param::Kind::Number, -1e6, 1e6},
    {"PITCH", Param::Kind::Number, -1e6, 1e6},       {"DAY", Param::Kind::Integer, 0, 1'000'000},
    {"PROFILE", Param::Kind::Integer, 0, 1'000'000},
};

bool IsPlaceholder(std::string_view w) {
  return !w.empty() &&
         std::all_of(w.begin(), w.end(),
                     [](char c) {
                       return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
                     }) &&
         w.front() >= 'A' && w.front() <= 'Z';
}

// Empty text is refused, which is what makes a usage such as "a||b" or "a|" fail to parse.
bool IsLiteral(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// One token of a usage: "[within" / "SECONDS]" / "\"YYYY-MM-DD HH:MM:SS\"" / "a|b".
std::vector<std::string> UsageTokens(std::string_view usage) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < usage.size()) {
    while (i < usage.size() && usage[i] == ' ') ++i;
    if (i >= usage.size()) break;
    std::string t;
    bool quoted = false;
    while (i < usage.size() && (quoted || usage[i] != ' ')) {
      // The quote marks stay in the token, since ParseUsage() recognizes a quoted placeholder by
      // them.
      if (usage[i] == '"') quoted = !quoted;
      t += usage[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string Describe(const Param& p) {
  switch (p.kind) {
    case Param::Kind::Choice:
      return p.choices.size() == 1 ? fmt::format("'{}'", p.choices[0]) : "one of " + p.name;
    case Param::Kind::Number:
      return fmt::format("{} (a number from {} to {})", p.name, p.min, p.max);
    case Param::Kind::Integer:
      return fmt::format("{} (a whole number from {} to {})", p.name, p.min, p.max);
    case Param::Kind::Regex:
      return p.name + " (a regular expression)";
    case Param::Kind::Word:
      break;
  }
  return p.name;
}

// Returns nullopt when the word fits, otherwise the problem as text. A break out of the switch
// means the word failed and gets the general message at the end.
std::optional<std::string> CheckWord(const Param& p, const std::string& word) {
  switch (p.kind) {
    case Param::Kind::Word:
      return std::nullopt;
    case Param::Kind::Choice:
      if (std::find(p.choices.begin(), p.choices.end(), word) != p.choices.end()) return std::nullopt;
      break;
    case Param::Kind::Number:
      if (ParseNumber(word, p.min, p.max)) return std::nullopt;
      break;
    case Param::Kind::Integer:
      if (ParseInteger(word, static_cast<long long>(p.min), static_cast<long long>(p.max)))
        return std::nullopt;
      break;
    case Param::Kind::Regex:
      try {
        // Compiled only to see whether it throws; the result is dropped.
        std::regex check(word);
        return std::nullopt;
      } catch (const std::regex_error& e) {
        return fmt::format("'{}' is not a valid regular expression: {}", word, e.what());
      }
  }
  return fmt::format("'{}' is not {}", word, Describe(p));
}

}  // namespace

std::optional<double> ParseNumber(std::string_view word, double min, double max) {
  double v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // The whole word must be used up, so "1.5s" fails although from_chars reads 1.5 from it.
  if (word.empty() || ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan", and a NaN would slip through both range comparisons.
  if (!std::isfinite(v) || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<long long> ParseInteger(std::string_view word, long long min, long long max) {
  long long v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // "3.0" fails because ".0" is left over, and a value too big for long long fails through ec.
  if (word.empty() || ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
  if (v < min || v > max) return std::nullopt;
  return v;
}

const std::string& Context::Arg(size_t i) const {
  static const std::string empty;
  // Records the highest argument asked for, even when the line does not have it.
  read_ = std::max(read_, i + 1);
  return i + 1 < line.words.size() ? line.words[i + 1] : empty;
}

std::optional<int> Context::IntArg(size_t i) const {
  // A missing argument arrives as an empty string, which the parser rejects, so missing and
  // malformed both give nullopt.
  auto v = ParseInteger(Arg(i));
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

std::optional<float> Context::FloatArg(size_t i) const {
  auto v = ParseNumber(Arg(i));
  return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
}

std::optional<double> Context::NumberArg(size_t i, double min, double max) const {
  return ParseNumber(Arg(i), min, max);
}

// Joins with single spaces, so the original spacing between words and the quote marks are lost.
// All arguments count as read afterwards.
std::string Context::Rest(size_t i) const {
  read_ = std::max(read_, ArgCount());
  std::string out;
  for (size_t k = i + 1; k < line.words.size(); ++k) {
    if (!out.empty()) out += ' ';
    out += line.words[k];
  }
  return out;
}

// Returns nullopt for a usage it cannot parse. For "wait SECONDS [until a|b]" it skips the command
// name and gives SECONDS with group -1, then "until" and "a|b" both with group 0.
std::optional<std::vector<Param>> ParseUsage(std::string_view usage) {
  std::vector<std::string> tokens = UsageTokens(usage);
  if (tokens.empty()) return std::nullopt;
  std::vector<Param> params;
  int group = -1, groups = 0;
  bool inGroup = false;
  for (size_t i = 1; i < tokens.size(); ++i) {
    std::string t = tokens[i];
    if (t.front() == '[') {
      if (inGroup) return std::nullopt;
      inGroup = true;
      group = groups++;
      t.erase(0, 1);
    }
    bool closes = false;
    if (!t.empty() && t.back() == ']') {
      if (!inGroup) return std::nullopt;
      closes = true;
      t.pop_back();
    }
    // A required word after an optional group could not be told apart from it.
    if (!inGroup && groups > 0) return std::nullopt;
    Param p;
    p.name = t;
    p.group = inGroup ? group : -1;
    // The closing bracket is already gone here, so "[TEXT...]" works too. The name keeps its dots
    // for messages, while t loses them so that the kind can be recognized.
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0) {
      p.rest = true;
      t.resize(t.size() - 3);
      if (i + 1 != tokens.size()) return std::nullopt;
    }
    // The text between the quotes is only shown to the reader; any single word is accepted in its
    // place.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && std::count(t.begin(), t.end(), '"') == 2) {
      p.kind = Param::Kind::Word;
    } else if (IsPlaceholder(t)) {
      p.kind = Param::Kind::Word;
      if (t == "REGEX") p.kind = Param::Kind::Regex;
      for (const auto& n : kNumbers)
        if (t == n.name) {
          p.kind = n.kind;
          p.min = n.min;
          p.max = n.max;
        }
    } else {
      // a|b|c: every alternative a lowercase word
      p.kind = Param::Kind::Choice;
      // A lone lowercase word becomes a choice of one. "on|off" finds the bar at 2 and takes "on",
      // then continues from 3 and takes "off".
      size_t from = 0;
      while (true) {
        size_t bar = t.find('|', from);
        std::string choice = t.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (!IsLiteral(choice)) return std::nullopt;
        p.choices.push_back(std::move(choice));
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
    }
    params.push_back(std::move(p));
    // Cleared only now, because the closing token still belongs to its group and would otherwise
    // be refused as a required word after it.
    if (closes) inGroup = false;
  }
  if (inGroup) return std::nullopt;
  return params;
}

// Returns nullopt when the words fit, and also when the usage did not parse, in which case nothing
// is checked. Matching never backs up: with "[on] [off]", the single word "off" is tested against
// the first group and reported as not 'on'.
std::optional<std::string> CheckWords(const CommandInfo& command, const std::vector<std::string>& words) {
  if (!command.params) return std::nullopt;
  const std::vector<Param>& params = *command.params;
  const std::string usage = "usage: " + command.usage;
  size_t w = 1;  // the next word to match
  size_t k = 0;  // the next parameter
  for (; k < params.size(); ++k) {
    const Param& p = params[k];
    if (p.group >= 0) {
      // An optional group is there when words are left for it.
      if (w >= words.size()) break;
      size_t size = 0;
      while (k + size < params.size() && params[k + size].group == p.group) ++size;
      // For "[within SECONDS]" with only "within" left, size is 2 and one word remains, so the
      // group is reported as incomplete. A group ending in a rest parameter has no fixed length
      // and skips this test.
      if (!params[k + size - 1].rest && words.size() - w < size)
        return fmt::format("'{}' does not complete [{}]; {}", words[w], p.name, usage);
    }
    if (w >= words.size()) return fmt::format("{} is missing; {}", p.name, usage);
    // A rest parameter takes all remaining words and holds each of them to the same kind and
    // range.
    const size_t last = p.rest ? words.size() : w + 1;
    for (; w < last; ++w)
      if (auto problem = CheckWord(p, words[w])) return *problem + "; " + usage;
  }
  if (w < words.size()) return fmt::format("unexpected word '{}' after the command; {}", words[w], usage);
  return std::nullopt;
}

// A second registration under the same name is logged and then replaces the first.
void Register(CommandInfo info) {
  auto& c = Commands();
  if (c.count(info.name)) Log::Error("Play-script command '{}' is registered twice", info.name);
  info.params = ParseUsage(info.usage);
  std::string name = info.name;
  c[name] = std::move(info);
}

// Points into the registry, or is null for an unknown name. Map entries do not move, so the
// pointer survives later registrations, though registering the same name again changes what it
// points to.
const CommandInfo* Find(std::string_view name) {
  auto it = Commands().find(name);
  return it == Commands().end() ? nullptr : &it->second;
}

// Comes out sorted by name, the order of the map.
std::vector<const CommandInfo*> All() {
  std::vector<const CommandInfo*> out;
  for (auto& [_, c] : Commands()) out.push_back(&c);
  return out;
}

// Blank text gives an empty list and "" gives an empty word. A quote only opens at the start of a
// word: ab"c d" splits into ab"c and d", while "a"b gives a and b.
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
        // Only \" and \\ are escapes; any other backslash is itself, so a
        // regular expression such as "^\d+$" reads as written.
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
          w += text[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      // Nullopt means an unclosed quote, which keeps it distinct from a line without words.
      if (!closed) return std::nullopt;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') w += text[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace solvane::script
