/*
 * Turns files under the assets folder into parsed JSON or an error text, and builds the list of
 * scene names from one of them. ReadSceneFile checks the kind and size of a file before it hands
 * the text to ParseSceneText, and the failures they detect come back in SceneFileText::error.
 * BuildList::Load feeds the result to FromJson and logs what either step reports.
 */
#include "platform/scene/scene_file.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/log.h"

namespace solvane {

namespace {

// Scene files are small; anything this big is not one.
constexpr std::streamoff kMaxFileBytes = 64 << 20;

// What stands at a path that is there but is not a file to read.
const char* NotAFile(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory:
      return "a folder";
    case std::filesystem::file_type::fifo:
      return "a pipe";
    case std::filesystem::file_type::socket:
      return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "a device";
    default:
      return "not a file";
  }
}

}  // namespace

SceneFileText ParseSceneText(std::string file, std::string_view text) {
  SceneFileText out;
  out.file = std::move(file);
  try {
    out.json = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // Reads the name from out.file, since `file` has been moved from.
    out.error = fmt::format("{}: not valid JSON: {}", out.file, e.what());
    out.json = nullptr;
  }
  return out;
}

SceneFileText ReadSceneFile(const std::string& assetsRoot, const std::string& file) {
  const std::string path = assetsRoot + "/" + file;
  // Opening a pipe would wait for a writer, and a folder "opens" with no size.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A missing path or a failed status query goes on to the open below, which reports it.
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    SceneFileText out;
    out.file = file;
    out.error =
        fmt::format("{}: not a regular file ({}) under '{}'", file, NotAFile(status.type()), assetsRoot);
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SceneFileText out;
    out.file = file;
    out.error = fmt::format("{}: cannot open the file under '{}'", file, assetsRoot);
    return out;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when the stream has failed. The limit is 64 << 20 = 67,108,864 bytes, and a
  // file of exactly that size still passes; the test comes before the buffer is allocated.
  if (size < 0 || size > kMaxFileBytes) {
    SceneFileText out;
    out.file = file;
    out.error = size < 0 ? fmt::format("{}: the file cannot be read under '{}'", file, assetsRoot)
                         : fmt::format("{}: the file is too large ({} bytes)", file, size);
    return out;
  }
  std::string text(size_t(size), '\0');
  in.read(text.data(), size);
  return ParseSceneText(file, text);
}

std::string BriefJson(const Json& value) {
  if (value.is_structured()) return value.type_name();
  std::string text = value.dump();
  // A text of 81 bytes keeps its first 77 and gets three dots, so at most 80 bytes come out.
  if (text.size() > 80) text = text.substr(0, 77) + "...";
  return text;
}

bool IsValidSceneName(std::string_view name) {
  // Slashes fail the character test below and ".." is refused at the end, so a name adds no folder
  // step to the path FileOf builds. "Level 1.2" passes, while "a..b" gets through the loop and
  // fails the last test.
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string_view::npos;
}

BuildList BuildList::FromJson(const Json& json, std::string_view file, std::vector<std::string>& errors) {
  const Json* list = nullptr;
  if (json.is_object()) {
    // The list stays null when the key is absent, so a wrong root, a missing key and a value that
    // is no array all end in the same error.
    auto it = json.find("scenes");
    if (it != json.end()) list = &*it;
  }
  if (!list || !list->is_array()) {
    errors.push_back(fmt::format("{}: expected {{\"scenes\": [names...]}}", file));
    return {};
  }
  std::vector<std::string> names;
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& n = (*list)[i];
    // The type test must come first, as get<std::string>() throws on a value of another kind.
    if (!n.is_string() || !IsValidSceneName(n.get<std::string>())) {
      errors.push_back(fmt::format("{}: scenes[{}]: {} is not a valid scene name", file, i, BriefJson(n)));
      // A skipped entry takes no place: with a bad entry at 1, the name at 2 gets build index 1,
      // while error lines go on counting positions in the file.
      continue;
    }
    if (!seen.insert(n.get<std::string>()).second) {
      errors.push_back(fmt::format("{}: scenes[{}]: '{}' is listed twice", file, i, n.get<std::string>()));
      continue;
    }
    names.push_back(n.get<std::string>());
  }
  return BuildList(std::move(names));
}

BuildList BuildList::Load(const std::string& assetsRoot) {
  SceneFileText text = ReadSceneFile(assetsRoot, "scenes/build.json");
  if (!text.ok()) {
    Log::Error("Build list: {}", text.error);
    return {};
  }
  std::vector<std::string> errors;
  // A bad entry costs only itself: the valid names are kept, and each error gets its own log line.
  BuildList list = FromJson(text.json, text.file, errors);
  for (auto& e : errors) Log::Error("Build list: {}", e);
  return list;
}

int BuildList::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

std::string BuildList::NameAt(int index) const {
  // The -1 that IndexOf gives for an unknown name may be passed in and yields an empty name.
  if (index < 0 || index >= count()) return {};
  return names_[size_t(index)];
}

}  // namespace solvane
