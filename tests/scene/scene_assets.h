/*
 * Gives a test its own directory under the system's temporary path, made on construction and
 * deleted with its contents on destruction. Tests write scene, template and build-list text into
 * it and pass root() to the loader.
 */
#pragma once
// A throw-away assets directory with a build list, for scene-loading tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace solvane::test {

class TempAssets {
 public:
  TempAssets() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "solvane-assets-XXXXXX").string();
    root_ = mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(root_.empty());
    std::filesystem::create_directories(root_ + "/scenes");
    std::filesystem::create_directories(root_ + "/templates");
    Build({});
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssets(const TempAssets&) = delete;

  const std::string& root() const { return root_; }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << text;
  }
  void Scene(const std::string& name, const std::string& json) const {
    Write("scenes/" + name + ".json", json);
  }
  void Build(const std::vector<std::string>& names) const {
    std::string list;
    // Names A and B become "A", "B". They are pasted in unescaped, so a name must not hold quotes
    // or backslashes.
    for (auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    Write("scenes/build.json", "{\"scenes\": [" + list + "]}");
  }

 private:
  std::string root_;
};

}  // namespace solvane::test
