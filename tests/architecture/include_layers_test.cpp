// The layers of docs/architecture.md, held against every #include line of the
// source tree: a new include that points up a layer, sideways between two game
// subsystems without an entry below, or that closes a cycle between platform
// folders fails here, naming the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;    // path from the source root, e.g. "economy/shop_item.cpp"
  int line = 0;
  std::string target;  // as written, e.g. "hub/start_scene_manager.h"
  bool system = false; // <...>
};

std::string SourceRoot() {
  const char* env = std::getenv("SOLVANE_SOURCE_DIR");
  return env ? env : SOLVANE_SOURCE_DIR;
}

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// The folder under platform/ ("platform/text/font.h" -> "ui").
std::string PlatformFolder(const std::string& path) {
  const auto first = path.find('/');
  const auto second = path.find('/', first + 1);
  return path.substr(first + 1, second - first - 1);
}

std::vector<Include> ReadIncludes(const std::vector<std::string>& folders) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  const fs::path root = SourceRoot();
  for (const auto& folder : folders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        std::smatch m;
        if (std::regex_search(text, m, kInclude)) out.push_back({rel, number, m[2], m[1] == "<"});
      }
    }
  }
  return out;
}

const std::set<std::string> kGame = {"hub", "economy", "vr", "ads", "scenes"};

// Which top folders each may include. The game's subsystems see the platform,
// the game's shared base (game/: the store keys, the wallet) and their own
// folder; a link between two of them is listed in kSideways.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"game", {"platform"}},
    {"hub", {"platform", "game"}},
    {"economy", {"platform", "game"}},
    {"vr", {"platform", "game"}},
    {"ads", {"platform", "game"}},
    {"scenes", {"platform", "game"}},
    {"demo", {"platform", "game", "hub", "economy", "vr", "ads", "scenes"}},
    {"frontend", {"platform", "frontend", "game", "hub", "economy", "vr", "ads", "scenes"}},
    // The renderer showcase draws the demo scene; the game's own front end never links it.
    {"frontend/render_demo", {"platform", "frontend", "demo"}},
};

std::string LayerOf(const std::string& file) {
  return file.rfind("frontend/render_demo/", 0) == 0 ? "frontend/render_demo" : TopFolder(file);
}

// Links between game subsystems that are meant: the subsystem includes a
// header of a lower one. The hub is the lowest (the start scene's manager and
// menu); the ads controller is the highest, since it closes
// the launch and the top-up that the lower layers started. A lower layer
// reaches a higher one only through the interfaces of its upward_links.h,
// which the higher one implements.
struct Sideways {
  const char* from;    // a game folder
  const char* header;  // a header of another game folder
};
const Sideways kSideways[] = {
    {"economy", "hub/start_scene_manager.h"},
    {"economy", "hub/start_scene_menu.h"},
    {"economy", "hub/upward_links.h"},
    {"vr", "hub/app_catalogue.h"},
    {"vr", "hub/interstitial_loader.h"},
    {"vr", "hub/start_scene_manager.h"},
    {"vr", "hub/start_scene_menu.h"},
    {"vr", "hub/upward_links.h"},
    {"ads", "economy/pop_up.h"},
    {"ads", "economy/upward_links.h"},
    {"ads", "hub/app_catalogue.h"},
    {"ads", "hub/interstitial_loader.h"},
    {"ads", "hub/start_scene_manager.h"},
    {"ads", "hub/upward_links.h"},
    {"ads", "vr/vr_manager.h"},
    {"scenes", "vr/far_view_limit.h"},
};

bool IsSource(const std::string& target) {
  const auto top = TopFolder(target);
  return kMayInclude.count(top) > 0 && target.find('/') != std::string::npos;
}

std::string Where(const Include& inc) {
  return inc.file + ":" + std::to_string(inc.line) + ": #include \"" + inc.target + "\"";
}

TEST(IncludeLayers, IncludesPointDownOrAreListed) {
  const auto includes =
      ReadIncludes({"platform", "game", "hub", "economy", "vr", "ads", "scenes", "demo", "frontend"});
  ASSERT_GT(includes.size(), 500u) << "the source tree was not found under " << SourceRoot();

  std::vector<std::string> faults;
  std::set<std::pair<std::string, std::string>> sidewaysSeen;
  for (const auto& inc : includes) {
    if (inc.system || !IsSource(inc.target)) continue;
    const auto from = LayerOf(inc.file);
    const auto to = TopFolder(inc.target);
    if (from == to) continue;
    if (kMayInclude.at(from).count(to)) continue;
    const bool listed = kGame.count(from) && kGame.count(to) &&
                        std::any_of(std::begin(kSideways), std::end(kSideways), [&](const Sideways& s) {
                          return from == s.from && inc.target == s.header;
                        });
    if (listed) {
      sidewaysSeen.insert({from, inc.target});
      continue;
    }
    faults.push_back(Where(inc) + (kGame.count(from) && kGame.count(to)
                                       ? "  (a link between game subsystems that is not listed)"
                                       : "  (points up a layer)"));
  }
  for (const auto& s : kSideways)
    if (!sidewaysSeen.count({s.from, s.header}))
      faults.push_back(std::string("listed link ") + s.from + " -> " + s.header +
                       " is no longer used: take it off the list");
  for (const auto& f : faults) ADD_FAILURE() << f;
}

TEST(IncludeLayers, EngineAndGameUseNoWindowGraphicsOrPhysicsLibrary) {
  // SDL and GL belong to the front end; Bullet stays inside platform/physics.
  static const std::regex kWindowOrGl(R"(^(SDL2?/|SDL\.h|SDL_|GL/|GLES|glad|EGL/))");
  static const std::regex kBullet(R"(^(bt[A-Z]|Bullet|BulletCollision/|BulletDynamics/|LinearMath/))");
  for (const auto& inc : ReadIncludes({"platform", "hub", "economy", "vr", "ads", "scenes"})) {
    if (!inc.system) continue;
    if (std::regex_search(inc.target, kWindowOrGl)) ADD_FAILURE() << Where(inc);
    const bool physics = inc.file.rfind("platform/physics/", 0) == 0;
    if (!physics && std::regex_search(inc.target, kBullet)) ADD_FAILURE() << Where(inc);
  }
}

TEST(IncludeLayers, PlatformFoldersFormNoCycle) {
  std::map<std::string, std::set<std::string>> edges;
  std::map<std::pair<std::string, std::string>, Include> example;
  for (const auto& inc : ReadIncludes({"platform"})) {
    if (inc.system || TopFolder(inc.target) != "platform") continue;
    const auto from = PlatformFolder(inc.file);
    const auto to = PlatformFolder(inc.target);
    if (from == to) continue;
    edges[from].insert(to);
    example.emplace(std::make_pair(from, to), inc);
  }
  ASSERT_GT(edges.size(), 10u);

  // An edge is on a cycle when its target reaches its source again.
  auto reaches = [&](const std::string& start, const std::string& goal) {
    std::set<std::string> seen;
    std::function<bool(const std::string&)> walk = [&](const std::string& at) {
      if (at == goal) return true;
      if (!seen.insert(at).second) return false;
      for (const auto& next : edges[at])
        if (walk(next)) return true;
      return false;
    };
    return walk(start);
  };
  for (const auto& [from, targets] : edges)
    for (const auto& to : targets)
      if (reaches(to, from))
        ADD_FAILURE() << Where(example.at({from, to})) << "  (platform/" << from << " and platform/"
                      << to << " include each other, directly or through other folders)";
}

}  // namespace
