#pragma once
// An ad's event: handlers subscribed on any thread, raised on the network's
// worker thread, in subscription order.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace solvane::ads {

template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  uint64_t Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
  }
  Event& operator+=(Handler handler) {
    Subscribe(std::move(handler));
    return *this;
  }
  void Unsubscribe(uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  size_t HandlerCount() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  // Handlers run outside the lock, so one may subscribe or unsubscribe others.
  void Raise(const A&... args) const {
    std::vector<std::pair<uint64_t, Handler>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& [_, h] : copy)
      if (h) h(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<uint64_t, Handler>> handlers_;
  uint64_t nextId_ = 1;
};

}  // namespace solvane::ads
