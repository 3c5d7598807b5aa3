/*
 * Ties a scratch folder to the life of one object: the constructor creates it under the system's
 * temporary path, and the destructor deletes the whole tree with whatever a test left in it. The
 * free functions take plain paths, so they work without the folder object too.
 */
#pragma once
// A fresh directory per test, removed afterwards, plus small file helpers.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace solvane::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test programs apart, the counter keeps objects within one
    // program apart, and the random number avoids a folder left by an earlier process with the
    // same id.
    path_ = fs::temp_directory_path() /
            ("solvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overloads keep a file system error from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    ::chmod(path_.c_str(), 0700);
    // A folder is visited before the walk enters it, so its mode is already 0700 when its contents
    // are read.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other object still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  // File names directly in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Rewriting a file in place keeps its number, while renaming another file over it brings that
// file's number. 0 means stat failed.
inline ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace solvane::testing
