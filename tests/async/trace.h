#pragma once
// A journal that handlers on any thread write to, with the thread each line came from.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace solvane::test {

class Trace {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    threads_.push_back(std::this_thread::get_id());
  }
  // The lines so far, which are then forgotten.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    threads_.clear();
    return std::exchange(lines_, {});
  }
  // Lines written on `thread`.
  std::vector<std::string> On(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
      if (threads_[i] == thread) out.push_back(lines_[i]);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
};

}  // namespace solvane::test
